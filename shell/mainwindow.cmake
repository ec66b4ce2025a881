# Main window logic: layouts in twips, flow-chart arrows, button actions and
# the texts of the Status and About dialogs.
target_sources(kelt_shell PRIVATE
  MainWindowLayout.cpp MainWindowLayout.h
  FlowArrows.cpp FlowArrows.h
  FMMAINLogic.cpp FMMAINLogic.h
  ShellDialogs.cpp ShellDialogs.h
)
