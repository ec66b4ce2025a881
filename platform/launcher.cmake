target_sources(kelt_platform PRIVATE
  KeyScript.cpp KeyScript.h
  ProcessLauncher.cpp ProcessLauncher.h
  X11Windows.cpp X11Windows.h
  XdoKeySender.cpp XdoKeySender.h
)
