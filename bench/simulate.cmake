# Log judgement on a 200 MB log beside grep -c.
if(benchmark_FOUND)
  add_executable(kelt_bench_logsearch LogSearchBench.cpp)
  kelt_target_defaults(kelt_bench_logsearch)
  target_link_libraries(kelt_bench_logsearch PRIVATE kelt_simulate
                        benchmark::benchmark)
endif()
