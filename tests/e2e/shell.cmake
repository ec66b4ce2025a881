# The main window's tool starts through the real launcher with the stand-ins.
add_executable(kelt_shell_tools_e2e_tests ShellToolsE2ETest.cpp)
kelt_target_defaults(kelt_shell_tools_e2e_tests)
target_link_libraries(kelt_shell_tools_e2e_tests PRIVATE kelt_xvfb_test_main kelt_shell
                      kelt_platform kelt_test_support GTest::gtest)
add_dependencies(kelt_shell_tools_e2e_tests kelt-standin)
gtest_discover_tests(kelt_shell_tools_e2e_tests DISCOVERY_TIMEOUT 30
                     PROPERTIES TIMEOUT 120)

# The real program under Xvfb. Its name must not contain the program's own
# module name, or the single-instance check would count the test itself;
# the wrapper runs it in a process namespace of its own where it can, so
# that no other program of the machine counts either.
add_executable(shell_program_e2e ShellProgramE2ETest.cpp)
kelt_target_defaults(shell_program_e2e)
target_link_libraries(shell_program_e2e PRIVATE kelt_test_support
                      Qt6::Gui GTest::gtest)
add_dependencies(shell_program_e2e kelt kelt-demo kelt-standin)
set(KELT_E2E_ARTIFACTS ${CMAKE_BINARY_DIR}/Testing/artifacts)
target_compile_definitions(shell_program_e2e PRIVATE
  KELT_PROGRAM="$<TARGET_FILE:kelt>"
  KELT_DEMO_PROGRAM="$<TARGET_FILE:kelt-demo>"
  KELT_E2E_ARTIFACTS="${KELT_E2E_ARTIFACTS}")
add_test(NAME ShellProgramE2E
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/own-process-namespace.sh
                 $<TARGET_FILE:shell_program_e2e>)
# The program inherits the test's environment, suppressions included.
set_tests_properties(ShellProgramE2E PROPERTIES TIMEOUT 180 ENVIRONMENT
  "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/shell_program_lsan.supp")
