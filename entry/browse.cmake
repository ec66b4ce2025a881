# The file-browse dialog: logic (modes, checks, receivers) and its form.
target_sources(kelt_entry PRIVATE
  BrowseReceiver.h
  BRSL01M.cpp BRSL01M.h
  DesignEntryFileList.cpp DesignEntryFileList.h
)
target_sources(kelt_forms PRIVATE
  BRSL01F.cpp BRSL01F.h
  DesignEntryWidgets.cpp DesignEntryWidgets.h
)
target_link_libraries(kelt_forms PUBLIC kelt_entry)
