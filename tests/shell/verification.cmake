# Tests of the installation and project verification.
add_executable(kelt_verification_tests
  VerificationFixture.cpp VerificationFixture.h
  VerificationLinesTest.cpp
  VerificationEnvironmentTest.cpp
  VerificationProjectListTest.cpp
  VerificationProjectTest.cpp
  VerificationReportTest.cpp
  VerificationDemoTest.cpp
)
kelt_target_defaults(kelt_verification_tests)
target_link_libraries(kelt_verification_tests PRIVATE kelt_shell kelt_demo_installation
                      kelt_test_support
                      GTest::gtest_main)
gtest_discover_tests(kelt_verification_tests DISCOVERY_TIMEOUT 30)
