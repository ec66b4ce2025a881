add_executable(kelt_startup_tests StartupTest.cpp)
kelt_target_defaults(kelt_startup_tests)
target_link_libraries(kelt_startup_tests PRIVATE kelt_shell kelt_test_support
                      GTest::gtest_main)
gtest_discover_tests(kelt_startup_tests DISCOVERY_TIMEOUT 30)
