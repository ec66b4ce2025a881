# The Functional Simulation step end to end under a private Xvfb with the
# real launcher and the stand-in tools.
add_executable(kelt_simulation_e2e_tests SimulationE2ETest.cpp)
kelt_target_defaults(kelt_simulation_e2e_tests)
target_link_libraries(kelt_simulation_e2e_tests PRIVATE kelt_xvfb_test_main kelt_forms kelt_simulate
                      kelt_platform kelt_test_support GTest::gtest)
add_dependencies(kelt_simulation_e2e_tests kelt-standin)
gtest_discover_tests(kelt_simulation_e2e_tests DISCOVERY_TIMEOUT 30
                     PROPERTIES TIMEOUT 120)
