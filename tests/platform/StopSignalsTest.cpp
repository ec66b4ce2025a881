// The stop signals: each one reaches the front end on the event loop, the
// handler leaves errno as it found it, a closed pipe is an error to the
// writer rather than the end of the program, and without a descriptor for
// its pipe nothing is installed and the caller is told.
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
