# Family selection: logic in kelt_entry, the Select Family window in kelt_forms.
target_sources(kelt_entry PRIVATE
  FamilySelection.cpp FamilySelection.h
)
target_sources(kelt_forms PRIVATE
  FAML01F.cpp FAML01F.h
)
target_link_libraries(kelt_forms PUBLIC kelt_entry)
