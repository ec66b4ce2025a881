# The design-entry dialog (real widgets, offscreen), its part and speed
# rules, and the Design Entry button's launch.
add_executable(kelt_designentry_tests
  DesignEntryTest.cpp DesignEntryPartTest.cpp DesignEntryStepTest.cpp
  DesignEntryFixture.h DesignEntryTestSupport.h)
kelt_target_defaults(kelt_designentry_tests)
target_link_libraries(kelt_designentry_tests PRIVATE kelt_forms kelt_entry
                      kelt_test_support kelt_qt_test_main Qt6::Test)
gtest_discover_tests(kelt_designentry_tests DISCOVERY_TIMEOUT 30
                     PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
