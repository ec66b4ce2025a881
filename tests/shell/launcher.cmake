add_executable(kelt_launcher_tests LauncherTest.cpp LauncherPathTest.cpp)
kelt_target_defaults(kelt_launcher_tests)
target_link_libraries(kelt_launcher_tests PRIVATE kelt_shell_core
                      kelt_test_support GTest::gtest_main)
gtest_discover_tests(kelt_launcher_tests DISCOVERY_TIMEOUT 30)
