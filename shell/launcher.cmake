target_sources(kelt_shell_core PRIVATE
  Launcher.cpp Launcher.h
  LauncherPort.cpp LauncherPort.h
  LauncherPath.cpp LauncherPath.h
)
