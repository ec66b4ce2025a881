// The tests' one wait primitive.
#include "Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace kelt::test {

namespace {

// How often the condition is looked at again. A condition may run a
// program (xdotool) or open a database, so not much more often than this.
constexpr std::chrono::milliseconds kRecheck{20};

} // namespace

bool WaitUntil(const std::function<bool()>& holds,
               std::chrono::milliseconds timeout, const std::string& file) {
  if (holds())
    return true;
  if (QCoreApplication::instance() == nullptr) {
    ADD_FAILURE() << "a wait needs the test's QCoreApplication: its event "
                     "loop runs while the test waits";
    return false;
  }
  const QDeadlineTimer deadline(timeout);
  QEventLoop loop;
  QTimer recheck;
  recheck.setSingleShot(true);
  QObject::connect(&recheck, &QTimer::timeout, &loop, &QEventLoop::quit);
  // The file's directory tells of its creation, the file of each write.
  QFileSystemWatcher watcher;
  if (!file.empty()) {
    const QString path = QString::fromStdString(file);
    watcher.addPath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path))
      watcher.addPath(path);
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop,
                     [&watcher, &loop, path] {
                       if (!watcher.files().contains(path) &&
                           QFileInfo::exists(path))
                         watcher.addPath(path);
                       loop.quit();
                     });
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop,
                     &QEventLoop::quit);
  }
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline.remainingTimeAsDuration());
    recheck.start(std::clamp(left, std::chrono::milliseconds(0), kRecheck));
    loop.exec();
    if (holds())
      return true;
    if (deadline.hasExpired())
      return false;
  }
}

} // namespace kelt::test
