# Launcher costs: CPU while waiting, start latency, key delivery.
if(benchmark_FOUND)
  add_executable(kelt_launcher_bench LauncherBench.cpp)
  kelt_target_defaults(kelt_launcher_bench)
  target_link_libraries(kelt_launcher_bench PRIVATE kelt_platform
                        kelt_test_support benchmark::benchmark)
  add_dependencies(kelt_launcher_bench kelt-standin)
endif()
