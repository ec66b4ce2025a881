# File-reader fuzz targets. Built with clang, a target is a libFuzzer program
# with the address and undefined sanitizers, and the code under test
# (SOURCES) is compiled into the target itself so that libFuzzer sees its
# branches (the libraries' copies are then not linked); the test command runs
# it for KELT_FUZZ_SECONDS on its seeds. Built with gcc, it is a replay
# program that runs every seed once. scripts/fuzz-long.sh runs the same
# targets for minutes, with a kept corpus and the dictionary
# tests/data/fuzz-dict/<name>.dict.
set(KELT_FUZZ_SECONDS 5 CACHE STRING "Seconds each file-reader fuzzer runs in the tests")
set(KELT_FUZZ_REPLAY_MAIN ${CMAKE_CURRENT_LIST_DIR}/../tests/support/FuzzReplayMain.cpp)

# kelt_add_fuzzer(<name> MAIN <source> SEEDS <dir> LIBS <libs...> SOURCES <files...>)
function(kelt_add_fuzzer name)
  cmake_parse_arguments(FUZZ "" "MAIN;SEEDS" "LIBS;SOURCES" ${ARGN})
  set(target kelt_fuzz_${name})
  add_executable(${target} ${FUZZ_MAIN})
  kelt_target_defaults(${target})
  target_link_libraries(${target} PRIVATE ${FUZZ_LIBS})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_sources(${target} PRIVATE ${FUZZ_SOURCES})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus-${name})
    file(MAKE_DIRECTORY ${work})
    add_test(NAME fuzz_${name}
             COMMAND ${target} -max_total_time=${KELT_FUZZ_SECONDS} -max_len=4096
                     -artifact_prefix=${work}/ ${work} ${FUZZ_SEEDS})
  else()
    target_sources(${target} PRIVATE ${KELT_FUZZ_REPLAY_MAIN})
    add_test(NAME fuzz_replay_${name} COMMAND ${target} ${FUZZ_SEEDS})
  endif()
endfunction()
