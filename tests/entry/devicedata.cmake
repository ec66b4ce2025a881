# Device-data readers and writers, the SKETCHER.INI library lines.
add_executable(kelt_devicedata_tests
  EntryFixture.h
  DeviceDataTest.cpp
  SketcherLinesTest.cpp
)
kelt_target_defaults(kelt_devicedata_tests)
target_link_libraries(kelt_devicedata_tests PRIVATE kelt_entry kelt_test_support
                      GTest::gtest_main)
gtest_discover_tests(kelt_devicedata_tests DISCOVERY_TIMEOUT 30)
