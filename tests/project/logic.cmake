add_executable(kelt_project_tests
  ProjectStatusTest.cpp
  ProjectIniTest.cpp
  ProjectSetupTest.cpp
  DeviceListsTest.cpp
)
kelt_target_defaults(kelt_project_tests)
target_link_libraries(kelt_project_tests PRIVATE kelt_project kelt_test_support
                      GTest::gtest_main)
gtest_discover_tests(kelt_project_tests DISCOVERY_TIMEOUT 30)
