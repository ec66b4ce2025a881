# The launcher end to end under a private Xvfb with the stand-in tools.
add_executable(kelt_launcher_e2e_tests LauncherE2ETest.cpp)
kelt_target_defaults(kelt_launcher_e2e_tests)
target_link_libraries(kelt_launcher_e2e_tests PRIVATE kelt_xvfb_test_main kelt_platform
                      kelt_test_support GTest::gtest)
add_dependencies(kelt_launcher_e2e_tests kelt-standin)
gtest_discover_tests(kelt_launcher_e2e_tests DISCOVERY_TIMEOUT 30
                     PROPERTIES TIMEOUT 120)
