target_sources(kelt_project PRIVATE
  ProjectStatus.cpp ProjectStatus.h
  ProfileFile.cpp ProfileFile.h
  ProjectIni.cpp ProjectIni.h
  ProjectSetup.cpp ProjectSetup.h
  PartTable.cpp PartTable.h
  DeviceLists.cpp DeviceLists.h
)
