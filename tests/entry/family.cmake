# Vendor library check and family selection (logic, with a fake dialog and
# launcher), and the Select Family window offscreen.
add_executable(kelt_family_tests
  EntryFixture.h
  FamilySelectionTest.cpp
)
kelt_target_defaults(kelt_family_tests)
target_link_libraries(kelt_family_tests PRIVATE kelt_entry kelt_test_support
                      GTest::gtest_main)
gtest_discover_tests(kelt_family_tests DISCOVERY_TIMEOUT 30)

add_executable(kelt_family_form_tests FAML01FTest.cpp)
kelt_target_defaults(kelt_family_form_tests)
target_link_libraries(kelt_family_form_tests PRIVATE kelt_forms kelt_entry
                      kelt_test_support kelt_qt_test_main Qt6::Test)
gtest_discover_tests(kelt_family_form_tests DISCOVERY_TIMEOUT 30
                     PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
