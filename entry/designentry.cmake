# The design-entry dialog, the Design Entry button's step and its set-up.
target_sources(kelt_entry PRIVATE
  DENT01M.cpp DENT01M.h
  DesignEntryStep.cpp DesignEntryStep.h
)
target_sources(kelt_forms PRIVATE
  DENT01F.cpp DENT01F.h
  InstallDesignEntry.cpp InstallDesignEntry.h
)
