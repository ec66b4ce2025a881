// The stop signals: each one reaches the front end on the event loop, the
// handler leaves errno as it found it, a closed pipe is an error to the
// writer rather than the end of the program, a signal found ignored stays
// ignored, and without a descriptor for its pipe nothing is installed and
// the caller is told.
#include "platform/StopSignals.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

namespace kelt {
namespace {

struct Caught {
  const char* name;
  int signal;
};

void PrintTo(const Caught& caught, std::ostream* os) {
  *os << caught.name;
}

class StopSignal : public ::testing::TestWithParam<Caught> {};

TEST_P(StopSignal, ReachesTheEventLoopAndTheProgramLivesOn) {
  bool reached = false;
  const StopSignals stop([&] { reached = true; });
  ASSERT_TRUE(stop.Problem().empty()) << stop.Problem();
  ASSERT_EQ(::raise(GetParam().signal), 0);
  // Nothing runs in the handler itself: the event loop brings it.
  EXPECT_FALSE(reached);
  EXPECT_TRUE(
      test::WaitUntil([&] { return reached; }, std::chrono::seconds(10)));
  EXPECT_TRUE(reached);
  EXPECT_EQ(stop.LastSignal(), GetParam().signal);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         ::testing::Values(Caught{"Interrupt", SIGINT},
                                           Caught{"Terminate", SIGTERM},
                                           Caught{"HangUp", SIGHUP}),
                         [](const ::testing::TestParamInfo<Caught>& row) {
                           return std::string(row.param.name);
                         });

// A signal ignored when the program starts (nohup ignores the hang-up,
// a start script may ignore the others) stays ignored: it never reaches the
// front end and is still ignored once the catcher is gone, while the other
// two are caught as always.
class IgnoredStopSignal : public ::testing::TestWithParam<Caught> {};

TEST_P(IgnoredStopSignal, StaysIgnoredAndTheOthersAreStillCaught) {
  const int ignored = GetParam().signal;
  const int caught = ignored == SIGTERM ? SIGINT : SIGTERM;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(ignored, &ignore, &before), 0);
  struct sigaction during {};
  struct sigaction after {};
  int reached = 0;
  int last = 0;
  {
    const StopSignals stop([&] { ++reached; });
    ::sigaction(ignored, nullptr, &during);
    if (stop.Problem().empty()) {
      // Raised synchronously in this order: had the ignored one been
      // caught, it would be the last one seen.
      ::raise(caught);
      ::raise(ignored);
      EXPECT_TRUE(test::WaitUntil([&] { return reached > 0; },
                                  std::chrono::seconds(10)));
      last = stop.LastSignal();
    }
    EXPECT_TRUE(stop.Problem().empty()) << stop.Problem();
  }
  ::sigaction(ignored, nullptr, &after);
  ::sigaction(ignored, &before, nullptr);
  EXPECT_EQ(during.sa_handler, SIG_IGN);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(last, caught);
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredStopSignal,
                         ::testing::Values(Caught{"Interrupt", SIGINT},
                                           Caught{"Terminate", SIGTERM},
                                           Caught{"HangUp", SIGHUP}),
                         [](const ::testing::TestParamInfo<Caught>& row) {
                           return std::string(row.param.name);
                         });

TEST(StopSignals, HandlerKeepsErrnoWhenItsPipeIsFull) {
  const StopSignals stop([] {});
  ASSERT_TRUE(stop.Problem().empty()) << stop.Problem();
  // More signals than the pipe holds bytes, none read meanwhile: the
  // handler's own writes fail once it is full.
  for (int i = 0; i < 70000; ++i) {
    errno = EXDEV;
    ::raise(SIGHUP);
    ASSERT_EQ(errno, EXDEV) << "after signal " << i;
  }
}

TEST(StopSignals, ClosedPipeIsAWriteErrorAndDefaultsComeBack) {
  struct sigaction before {};
  ::sigaction(SIGPIPE, nullptr, &before);
  {
    const StopSignals stop([] {});
    ASSERT_TRUE(stop.Problem().empty()) << stop.Problem();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const char byte = 'x';
    errno = 0;
    EXPECT_EQ(::write(ends[1], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[1]);
  }
  struct sigaction after {};
  ::sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  struct sigaction terminate {};
  ::sigaction(SIGTERM, nullptr, &terminate);
  EXPECT_EQ(terminate.sa_handler, SIG_DFL);
}

TEST(StopSignals, WithoutADescriptorNothingIsInstalledAndTheCallerIsTold) {
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> taken;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
    taken.push_back(fd);
  std::string problem;
  struct sigaction hangUp {};
  {
    const StopSignals stop([] {});
    problem = stop.Problem();
    ::sigaction(SIGHUP, nullptr, &hangUp);
  }
  for (int fd : taken)
    ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_NE(problem.find("no pipe for the stop signals"), std::string::npos)
      << problem;
  EXPECT_EQ(hangUp.sa_handler, SIG_DFL);
  // With descriptors again it works.
  const StopSignals again([] {});
  EXPECT_TRUE(again.Problem().empty()) << again.Problem();
}

} // namespace
} // namespace kelt
