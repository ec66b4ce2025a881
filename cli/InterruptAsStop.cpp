// The signal pipe behind InterruptAsStop.
#include "InterruptAsStop.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace kelt::flow {

// Turns SIGINT and SIGTERM into an action call from the Qt event loop: the handler writes one byte
// to a pipe, whose read notifier sets the flag and calls the action.
InterruptAsStop::InterruptAsStop(std::function<void()> action)
    : m_action(std::move(action)) {
  if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  struct sigaction handler {};
  handler.sa_handler = &InterruptAsStop::Handler;
  sigemptyset(&handler.sa_mask);
  ::sigaction(SIGINT, &handler, &m_oldInt);
  ::sigaction(SIGTERM, &handler, &m_oldTerm);
  m_notifier =
      std::make_unique<QSocketNotifier>(s_pipe[0], QSocketNotifier::Read);
  QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
    char drained[16];
    // The pipe is non-blocking, so reading stops once it is empty; signals already queued share
    // one action call.
    while (::read(s_pipe[0], drained, sizeof drained) > 0) {
    }
    m_interrupted = true;
    if (m_action)
      m_action();
  });
}

InterruptAsStop::~InterruptAsStop() {
  if (!m_notifier)
    return;
  // The old handlers return before the pipe closes, so none writes to a closed descriptor.
  m_notifier.reset();
  ::sigaction(SIGINT, &m_oldInt, nullptr);
  ::sigaction(SIGTERM, &m_oldTerm, nullptr);
  ::close(s_pipe[0]);
  ::close(s_pipe[1]);
}

void InterruptAsStop::Handler(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(s_pipe[1], &byte, 1);
}

} // namespace kelt::flow
