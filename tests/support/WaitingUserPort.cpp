// Recording user port that really waits.
#include "WaitingUserPort.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace kelt::test {

// Each override first records the call through the base class, then runs the Qt event loop: for
// pending events, or until a timer quits it.
void WaitingUserPort::ProcessEvents() {
  RecordingUserPort::ProcessEvents();
  QCoreApplication::processEvents();
}

void WaitingUserPort::WaitFor(std::chrono::milliseconds duration) {
  RecordingUserPort::WaitFor(duration);
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  loop.exec();
}

} // namespace kelt::test
