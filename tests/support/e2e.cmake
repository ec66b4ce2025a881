# What the end-to-end tests share: their main() (gtest on a private Xvfb)
# and the user port that really waits. Both need Qt, which the rest of
# kelt_test_support does without.
add_library(kelt_xvfb_test_main STATIC
  XvfbTestMain.cpp
  WaitingUserPort.cpp WaitingUserPort.h
)
kelt_target_defaults(kelt_xvfb_test_main)
target_link_libraries(kelt_xvfb_test_main PUBLIC kelt_test_support Qt6::Widgets
                      GTest::gtest)
