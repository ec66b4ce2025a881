// Ctrl-C or a terminate signal in a run without windows, turned into an
// event: while an InterruptAsStop lives, each such signal calls its action
// from the event loop (never from the signal handler), so the action may
// stop tools or an exploration as the window's Stop does.
#pragma once

#include <signal.h>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace kelt::flow {

class InterruptAsStop {
public:
  explicit InterruptAsStop(std::function<void()> action);
  ~InterruptAsStop();
  InterruptAsStop(const InterruptAsStop&) = delete;
  InterruptAsStop& operator=(const InterruptAsStop&) = delete;

  bool Interrupted() const { return m_interrupted; }

private:
  static void Handler(int);

  static inline int s_pipe[2] = {-1, -1};
  std::function<void()> m_action;
  std::unique_ptr<QSocketNotifier> m_notifier;
  struct sigaction m_oldInt {};
  struct sigaction m_oldTerm {};
  bool m_interrupted = false;
};

} // namespace kelt::flow
