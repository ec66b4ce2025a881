# The file-browse dialog: logic and the real widgets (offscreen).
add_executable(kelt_browse_tests BrowseTest.cpp DesignEntryTestSupport.h)
kelt_target_defaults(kelt_browse_tests)
target_link_libraries(kelt_browse_tests PRIVATE kelt_forms kelt_entry
                      kelt_test_support kelt_qt_test_main Qt6::Test)
gtest_discover_tests(kelt_browse_tests DISCOVERY_TIMEOUT 30
                     PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
