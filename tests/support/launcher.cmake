# Launcher fakes and stand-in helpers for every module's tests.
target_sources(kelt_test_support PRIVATE
  JournalingLauncher.cpp JournalingLauncher.h
  StandinJournal.cpp StandinJournal.h
  XvfbServer.cpp XvfbServer.h
)
target_compile_definitions(kelt_test_support PUBLIC
  KELT_STANDIN_BIN="${KELT_STANDIN_BIN}")

# main() of the end-to-end tests: gtest on a private Xvfb.
add_library(kelt_xvfb_test_main STATIC XvfbTestMain.cpp)
kelt_target_defaults(kelt_xvfb_test_main)
target_link_libraries(kelt_xvfb_test_main PUBLIC kelt_test_support Qt6::Widgets
                      GTest::gtest)
