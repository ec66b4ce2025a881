add_executable(kelt_mainwindow_tests MainWindowLogicTest.cpp)
kelt_target_defaults(kelt_mainwindow_tests)
target_link_libraries(kelt_mainwindow_tests PRIVATE kelt_shell kelt_test_support
                      GTest::gtest_main)
gtest_discover_tests(kelt_mainwindow_tests DISCOVERY_TIMEOUT 30)
