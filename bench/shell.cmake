# Start-up time of the program against a bare Qt window (see StartupBench.cpp).
# Neither name contains the program's module name, which the single-instance
# check counts.
if(benchmark_FOUND)
  add_executable(bare_qt_window BareQtWindow.cpp)
  kelt_target_defaults(bare_qt_window)
  target_link_libraries(bare_qt_window PRIVATE Qt6::Widgets)

  add_executable(shell_startup_bench StartupBench.cpp)
  kelt_target_defaults(shell_startup_bench)
  target_link_libraries(shell_startup_bench PRIVATE benchmark::benchmark)
  add_dependencies(shell_startup_bench kelt kelt-demo bare_qt_window)
  target_compile_definitions(shell_startup_bench PRIVATE
    KELT_PROGRAM="$<TARGET_FILE:kelt>"
    KELT_DEMO_PROGRAM="$<TARGET_FILE:kelt-demo>"
    BARE_QT_PROGRAM="$<TARGET_FILE:bare_qt_window>")
endif()
