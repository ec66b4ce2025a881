# Fuzz targets for the device-data, SKETCHER.INI and ZPF.PRO readers, with a
# small seed corpus in tests/data/entry/fuzz/<target>. Built with clang they
# are libFuzzer programs (address and undefined sanitizers on) and the test
# command runs each for a few seconds; with gcc they are replay programs that
# run every seed once.
set(_kelt_fuzz_seeds ${PROJECT_SOURCE_DIR}/tests/data/entry/fuzz)
set(KELT_FUZZ_SECONDS 5 CACHE STRING "Seconds each device-data fuzzer runs in the tests")
foreach(_kelt_fuzz qmdevs:FuzzQmdevs partlist:FuzzPartList sketcher:FuzzSketcher
                   zpfpro:FuzzZpfPro)
  string(REPLACE ":" ";" _kelt_fuzz_pair ${_kelt_fuzz})
  list(GET _kelt_fuzz_pair 0 _kelt_fuzz_name)
  list(GET _kelt_fuzz_pair 1 _kelt_fuzz_source)
  set(_kelt_fuzz_target kelt_fuzz_${_kelt_fuzz_name})
  add_executable(${_kelt_fuzz_target} fuzz/${_kelt_fuzz_source}.cpp fuzz/FuzzSupport.h)
  kelt_target_defaults(${_kelt_fuzz_target})
  target_link_libraries(${_kelt_fuzz_target} PRIVATE kelt_entry)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # The code under test is compiled into the fuzzer itself, so that
    # libFuzzer sees its coverage; the library's copies are then not linked.
    target_sources(${_kelt_fuzz_target} PRIVATE
      ${PROJECT_SOURCE_DIR}/entry/DeviceData.cpp
      ${PROJECT_SOURCE_DIR}/entry/FamilySelection.cpp
      ${PROJECT_SOURCE_DIR}/entry/VendorLibraryCheck.cpp
      ${PROJECT_SOURCE_DIR}/implement/ProfileLines.cpp
      ${PROJECT_SOURCE_DIR}/shell/FileLayer.cpp)
    target_compile_options(${_kelt_fuzz_target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${_kelt_fuzz_target} PRIVATE -fsanitize=fuzzer,address,undefined)
    set(_kelt_fuzz_work ${CMAKE_CURRENT_BINARY_DIR}/fuzz-corpus-${_kelt_fuzz_name})
    file(MAKE_DIRECTORY ${_kelt_fuzz_work})
    add_test(NAME fuzz_${_kelt_fuzz_name}
             COMMAND ${_kelt_fuzz_target} -max_total_time=${KELT_FUZZ_SECONDS}
                     -max_len=4096 ${_kelt_fuzz_work} ${_kelt_fuzz_seeds}/${_kelt_fuzz_name})
  else()
    target_sources(${_kelt_fuzz_target} PRIVATE fuzz/FuzzReplayMain.cpp)
    add_test(NAME fuzz_replay_${_kelt_fuzz_name}
             COMMAND ${_kelt_fuzz_target} ${_kelt_fuzz_seeds}/${_kelt_fuzz_name})
  endif()
endforeach()
