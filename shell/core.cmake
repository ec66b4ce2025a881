target_sources(kelt_shell_core PRIVATE
  Command.cpp Command.h
  ErrorReporting.cpp ErrorReporting.h
  FileLayer.cpp FileLayer.h FileLayerSort.inl
  UserPort.cpp UserPort.h
  LauncherPort.h
  FlowHooks.cpp FlowHooks.h
  StartupHooks.cpp StartupHooks.h
  VerificationReport.cpp VerificationReport.h
)
