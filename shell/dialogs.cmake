# The shell's windows: main window, Status, Settings, About and help.
target_sources(kelt_forms PRIVATE
  FMMAIN.cpp FMMAIN.h
  STAT01F.cpp STAT01F.h
  SETT01F.cpp SETT01F.h
  FMABOUT.cpp FMABOUT.h
  HelpWindow.cpp HelpWindow.h
)
target_link_libraries(kelt_forms PUBLIC kelt_shell kelt_platform)
