# Fuzz target for the PROJECT.LST reader, with a small seed corpus in
# tests/data/verify/fuzz/projectlist. With clang it is a libFuzzer program
# (address and undefined sanitizers on) that the tests run for a few
# seconds; with gcc it replays the seeds once.
set(_kelt_plst_seeds ${PROJECT_SOURCE_DIR}/tests/data/verify/fuzz/projectlist)
add_executable(kelt_fuzz_projectlist fuzz/FuzzProjectList.cpp)
kelt_target_defaults(kelt_fuzz_projectlist)
target_link_libraries(kelt_fuzz_projectlist PRIVATE kelt_shell)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # The libraries are not built for coverage: the reader and the file layer
  # under it are compiled into the target itself (their library copies are
  # then never linked in), so libFuzzer sees their branches.
  target_sources(kelt_fuzz_projectlist PRIVATE
    ${PROJECT_SOURCE_DIR}/shell/Verification.cpp
    ${PROJECT_SOURCE_DIR}/shell/Environment.cpp
    ${PROJECT_SOURCE_DIR}/shell/FileLayer.cpp)
  target_compile_options(kelt_fuzz_projectlist PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(kelt_fuzz_projectlist PRIVATE -fsanitize=fuzzer,address,undefined)
  set(_kelt_plst_work ${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus-projectlist)
  file(MAKE_DIRECTORY ${_kelt_plst_work})
  add_test(NAME fuzz_projectlist
           COMMAND kelt_fuzz_projectlist -max_total_time=5 -max_len=4096
                   -artifact_prefix=${_kelt_plst_work}/
                   ${_kelt_plst_work} ${_kelt_plst_seeds})
else()
  target_sources(kelt_fuzz_projectlist PRIVATE fuzz/FuzzReplayMain.cpp)
  add_test(NAME fuzz_replay_projectlist COMMAND kelt_fuzz_projectlist ${_kelt_plst_seeds})
endif()
