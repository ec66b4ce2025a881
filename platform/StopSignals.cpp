// The self-pipe behind the stop signals.
#include "StopSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace kelt {
namespace {

constexpr std::array kCaught = {SIGINT, SIGTERM, SIGHUP};

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_last = 0;

} // namespace

StopSignals::StopSignals(std::function<void()> onSignal)
    : m_onSignal(std::move(onSignal)) {
  if (g_pipe[0] >= 0) {
    m_problem = "the stop signals are caught already";
    return;
  }
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    m_problem =
        std::string("no pipe for the stop signals: ") + std::strerror(errno);
    g_pipe[0] = g_pipe[1] = -1;
    return;
  }
  g_last = 0;
  struct sigaction action {};
  action.sa_handler = &StopSignals::Handler;
  sigemptyset(&action.sa_mask);
  // Interrupted reads and writes go on; the pipe wakes the event loop.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kCaught.size(); ++i) {
    ::sigaction(kCaught[i], nullptr, &m_old[i]);
    // Whoever started us asked not to be stopped by this one (nohup, a
    // daemon's start script): it stays ignored, for the tools too.
    m_installed[i] = m_old[i].sa_handler != SIG_IGN;
    if (m_installed[i])
      ::sigaction(kCaught[i], &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &m_old[kCaught.size()]);

  m_notifier =
      std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
    char drained[64];
    while (::read(g_pipe[0], drained, sizeof drained) > 0) {
    }
    if (m_onSignal)
      m_onSignal();
  });
}

StopSignals::~StopSignals() {
  if (!m_notifier)
    return;
  m_notifier.reset();
  for (std::size_t i = 0; i < kCaught.size(); ++i)
    if (m_installed[i])
      ::sigaction(kCaught[i], &m_old[i], nullptr);
  ::sigaction(SIGPIPE, &m_old[kCaught.size()], nullptr);
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

int StopSignals::LastSignal() const {
  return static_cast<int>(g_last);
}

void StopSignals::Handler(int signal) {
  // The interrupted code may be about to read errno; a full pipe (signals
  // faster than the loop reads them) must not change it.
  const int saved = errno;
  g_last = signal;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

} // namespace kelt
