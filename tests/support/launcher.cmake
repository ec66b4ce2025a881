# Launcher fakes and stand-in helpers for every module's tests.
target_sources(kelt_test_support PRIVATE
  JournalingLauncher.cpp JournalingLauncher.h
  StandinJournal.cpp StandinJournal.h
  XvfbServer.cpp XvfbServer.h
)
target_compile_definitions(kelt_test_support PUBLIC
  KELT_STANDIN_BIN="${KELT_STANDIN_BIN}")
