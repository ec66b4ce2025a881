add_executable(kelt_platform_launcher_tests
  KeyScriptTest.cpp ProcessLauncherTest.cpp CoreAppMain.cpp)
kelt_target_defaults(kelt_platform_launcher_tests)
target_link_libraries(kelt_platform_launcher_tests PRIVATE kelt_platform
                      kelt_test_support GTest::gtest)
add_dependencies(kelt_platform_launcher_tests kelt-standin)
gtest_discover_tests(kelt_platform_launcher_tests DISCOVERY_TIMEOUT 30
                     PROPERTIES TIMEOUT 120)
