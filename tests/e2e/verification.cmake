# The start-up checks on a demo installation made by the real generator, with
# the stand-in programs on PATH.
add_executable(kelt_verification_e2e_tests VerificationDemoE2ETest.cpp)
kelt_target_defaults(kelt_verification_e2e_tests)
target_link_libraries(kelt_verification_e2e_tests PRIVATE kelt_shell kelt_test_support
                      GTest::gtest_main)
add_dependencies(kelt_verification_e2e_tests kelt-demo kelt-standin)
target_compile_definitions(kelt_verification_e2e_tests PRIVATE
  KELT_DEMO_PROGRAM="$<TARGET_FILE:kelt-demo>"
  KELT_STANDIN_BIN="${CMAKE_BINARY_DIR}/standin-bin")
gtest_discover_tests(kelt_verification_e2e_tests DISCOVERY_TIMEOUT 30)

# The real program on a fresh demo installation under Xvfb.
add_test(NAME e2e_verification_demo_startup
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/verification_demo_startup.sh
                 $<TARGET_FILE:kelt> $<TARGET_FILE:kelt-demo>)
set_tests_properties(e2e_verification_demo_startup PROPERTIES TIMEOUT 90)
