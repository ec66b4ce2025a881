add_executable(kelt_core_tests
  FileLayerTest.cpp
  FileSearchTest.cpp
  ErrorReportingTest.cpp
  CommandTest.cpp
)
kelt_target_defaults(kelt_core_tests)
target_link_libraries(kelt_core_tests PRIVATE kelt_shell_core kelt_test_support
                      GTest::gtest_main)
gtest_discover_tests(kelt_core_tests DISCOVERY_TIMEOUT 30)
