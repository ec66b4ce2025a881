add_executable(kelt_simulate_tests
  SimulationFixture.cpp SimulationFixture.h
  BatchRunTest.cpp
  SimulatorScriptTest.cpp
  SimulationDialogTest.cpp
  FunctionalRunTest.cpp
  TimingRunTest.cpp
  PartSelectionTest.cpp
)
kelt_target_defaults(kelt_simulate_tests)
target_link_libraries(kelt_simulate_tests PRIVATE kelt_simulate kelt_test_support
                      GTest::gtest_main)
gtest_discover_tests(kelt_simulate_tests DISCOVERY_TIMEOUT 30)
