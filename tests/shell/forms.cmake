add_executable(kelt_window_utilities_tests WindowUtilitiesTest.cpp)
kelt_target_defaults(kelt_window_utilities_tests)
target_link_libraries(kelt_window_utilities_tests PRIVATE kelt_forms
                      kelt_test_support kelt_qt_test_main Qt6::Test)
gtest_discover_tests(kelt_window_utilities_tests DISCOVERY_TIMEOUT 30
                     PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
