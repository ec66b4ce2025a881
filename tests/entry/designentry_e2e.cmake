# The Design Entry button end to end under a private Xvfb with the stand-in
# tools and the real launcher.
add_executable(kelt_designentry_e2e_tests DesignEntryE2ETest.cpp)
kelt_target_defaults(kelt_designentry_e2e_tests)
target_link_libraries(kelt_designentry_e2e_tests PRIVATE kelt_xvfb_test_main kelt_forms kelt_entry
                      kelt_platform kelt_test_support Qt6::Test)
add_dependencies(kelt_designentry_e2e_tests kelt-standin)
# Sanitizer builds: the X11 and D-Bus libraries' own one-off allocations are
# not ours to report.
gtest_discover_tests(kelt_designentry_e2e_tests DISCOVERY_TIMEOUT 30
  PROPERTIES TIMEOUT 120 ENVIRONMENT
  "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/designentry_e2e_lsan.supp")
