// A step's state along the chain of the flow: never done after a step that
// is not.
#include "flow/StepChain.h"

#include <gtest/gtest.h>

#include <string>

namespace kelt::flow {
namespace {

using C = ChartStep;
using S = StepState;

// One row gives the states before and after FollowTheChain. Both arrays are indexed by the
// ChartStep value, so the columns must keep the order of that enum.
struct ChainCase {
  const char* name;
  const char* designType;
  // Design entry, functional simulation, implementation, timing, download.
  std::array<S, kChartStepCount> before;
  // Changes only the wording of a later step's reason: the implementation's own state is Failed
  // either way, but the reason then says "was stopped" instead of "failed".
  bool implementationStopped;
  std::array<S, kChartStepCount> after;
  C named;            // the step whose reason is checked
  const char* reason; // its reason afterwards
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// message instead of the bytes of the struct.
void PrintTo(const ChainCase& c, std::ostream* os) {
  *os << c.name;
}

class StepChain : public ::testing::TestWithParam<ChainCase> {};

// Each step starts with the text "own reason", so finding that text afterwards shows that the
// chain left the step alone, while any other text was written by FollowTheChain.
TEST_P(StepChain, ADoneStepAfterOneNotDoneIsOutOfDate) {
  const ChainCase& c = GetParam();
  std::array<StepStatus, kChartStepCount> states;
  for (std::size_t i = 0; i < states.size(); ++i)
    states[i] = {c.before[i], "own reason"};
  // The braces set every flag to false, so only the implementation can count as stopped.
  std::array<bool, kChartStepCount> stopped{};
  stopped[static_cast<std::size_t>(C::Implementation)] =
      c.implementationStopped;
  const DesignFiles design{"/p", "CPU.1", c.designType, "QF1200"};

  // Works in place on the states, which is why the expected values are compared with the same
  // array afterwards.
  FollowTheChain(states, stopped, design);

  // All steps are compared, so a change to a step that should have been left alone fails the row
  // too. The reason is checked for the named step only.
  for (std::size_t i = 0; i < states.size(); ++i)
    EXPECT_EQ(states[i].state, c.after[i]) << "step " << i;
  EXPECT_EQ(states[static_cast<std::size_t>(c.named)].reason, c.reason);
}

// Only a Done step is turned OutOfDate: NotRun and Running stay as they are. What holds a step
// back is not simply the step to its left. A failed functional simulation makes the timing
// simulation out of date, yet the download stays Done, because it follows the implementation. In
// the second row one out-of-date implementation turns both timing and download.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepChain,
    ::testing::Values(
        ChainCase{"every step done",
                  "SCHEMATIC",
                  {S::Done, S::Done, S::Done, S::Done, S::Done},
                  false,
                  {S::Done, S::Done, S::Done, S::Done, S::Done},
                  C::Download,
                  "own reason"},
        ChainCase{"download after an out-of-date implementation",
                  "SCHEMATIC",
                  {S::Done, S::Done, S::OutOfDate, S::Done, S::Done},
                  false,
                  {S::Done, S::Done, S::OutOfDate, S::OutOfDate, S::OutOfDate},
                  C::Download,
                  "out of date: Implementation is out of date"},
        ChainCase{"timing after a failed functional simulation",
                  "SCHEMATIC",
                  {S::Done, S::Failed, S::Done, S::Done, S::Done},
                  false,
                  {S::Done, S::Failed, S::Done, S::OutOfDate, S::Done},
                  C::TimingSimulation,
                  "out of date: Functional Simulation failed"},
        ChainCase{"timing after a stopped implementation",
                  "SCHEMATIC",
                  {S::Done, S::Done, S::Failed, S::Done, S::NotRun},
                  true,
                  {S::Done, S::Done, S::Failed, S::OutOfDate, S::NotRun},
                  C::TimingSimulation,
                  "out of date: Implementation was stopped"},
        ChainCase{"download after an implementation that never ran",
                  "SCHEMATIC",
                  {S::Done, S::Done, S::NotRun, S::NotRun, S::Done},
                  false,
                  {S::Done, S::Done, S::NotRun, S::NotRun, S::OutOfDate},
                  C::Download,
                  "out of date: Implementation has not run"},
        // The simulations are no part of a VHDL design's flow: they hold
        // nothing back.
        ChainCase{
            "VHDL design without simulations",
            "VHDL",
            {S::Done, S::NotApplicable, S::Done, S::NotApplicable, S::Done},
            false,
            {S::Done, S::NotApplicable, S::Done, S::NotApplicable, S::Done},
            C::Download,
            "own reason"},
        ChainCase{"a running step is left running",
                  "SCHEMATIC",
                  {S::Done, S::Done, S::OutOfDate, S::Running, S::Done},
                  false,
                  {S::Done, S::Done, S::OutOfDate, S::Running, S::OutOfDate},
                  C::TimingSimulation,
                  "own reason"}));

} // namespace
} // namespace kelt::flow
