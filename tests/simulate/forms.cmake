add_executable(kelt_simulate_forms_tests
  SimulationFixture.cpp SimulationFixture.h
  SimulationFormsTest.cpp
)
kelt_target_defaults(kelt_simulate_forms_tests)
target_link_libraries(kelt_simulate_forms_tests PRIVATE kelt_forms kelt_simulate
                      kelt_test_support kelt_qt_test_main Qt6::Test)
gtest_discover_tests(kelt_simulate_forms_tests DISCOVERY_TIMEOUT 30
                     PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
