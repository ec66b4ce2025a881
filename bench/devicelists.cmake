if(benchmark_FOUND)
  add_executable(kelt_bench_devicelists DeviceListsBench.cpp)
  kelt_target_defaults(kelt_bench_devicelists)
  target_link_libraries(kelt_bench_devicelists PRIVATE kelt_project
                        benchmark::benchmark_main)
endif()
