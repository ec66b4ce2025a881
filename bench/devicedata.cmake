if(benchmark_FOUND)
  add_executable(kelt_bench_devicedata DeviceDataBench.cpp)
  kelt_target_defaults(kelt_bench_devicedata)
  target_link_libraries(kelt_bench_devicedata PRIVATE kelt_entry
                        benchmark::benchmark)
endif()
