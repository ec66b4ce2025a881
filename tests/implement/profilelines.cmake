# The ZPF.PRO line rules.
add_executable(kelt_profilelines_tests ProfileLinesTest.cpp)
kelt_target_defaults(kelt_profilelines_tests)
target_link_libraries(kelt_profilelines_tests PRIVATE kelt_entry kelt_test_support
                      GTest::gtest_main)
gtest_discover_tests(kelt_profilelines_tests DISCOVERY_TIMEOUT 30)
