add_executable(kelt_shell_form_tests ShellFormsTest.cpp)
kelt_target_defaults(kelt_shell_form_tests)
target_link_libraries(kelt_shell_form_tests PRIVATE kelt_forms kelt_shell
                      kelt_test_support kelt_qt_test_main Qt6::Test)
target_compile_definitions(kelt_shell_form_tests PRIVATE
                           KELT_HELP_FILE="${KELT_HELP_FILE}")
add_dependencies(kelt_shell_form_tests kelt_help_file)
gtest_discover_tests(kelt_shell_form_tests DISCOVERY_TIMEOUT 30
                     PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
