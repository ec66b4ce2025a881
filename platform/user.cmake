target_sources(kelt_platform PRIVATE
  QtUserPort.cpp QtUserPort.h
  DisplayText.cpp DisplayText.h
)
