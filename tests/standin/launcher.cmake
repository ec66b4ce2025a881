add_executable(kelt_standin_tests StandinJournalTest.cpp)
kelt_target_defaults(kelt_standin_tests)
target_link_libraries(kelt_standin_tests PRIVATE kelt_test_support
                      GTest::gtest_main)
gtest_discover_tests(kelt_standin_tests DISCOVERY_TIMEOUT 30)
