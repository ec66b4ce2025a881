// Following a growing log through the file layer.
#include "LogFollower.h"

#include "core/FileLayer.h"

#include <QDir>
#include <QFileInfo>

#include <cstddef>
#include <utility>

namespace kelt::flow {
namespace {

constexpr std::size_t kReadBlock = std::size_t{1} << 20;

// The follower reads while a step waits; the step's own error state must
// come out of that unchanged.
class KeepDosError {
public:
  KeepDosError() : m_number(DosError() ? WhichError() : 0) {}
  ~KeepDosError() {
    if (m_number != 0)
      SetDosError(m_number);
    else
      ClearDosError();
  }
  KeepDosError(const KeepDosError&) = delete;
  KeepDosError& operator=(const KeepDosError&) = delete;

private:
  int m_number;
};

} // namespace

LogFollower::LogFollower(std::string path, Sink sink,
                         std::chrono::milliseconds interval)
    : m_path(std::move(path)), m_sink(std::move(sink)) {
  m_coalesce.setSingleShot(true);
  m_coalesce.setInterval(interval);
  connect(&m_coalesce, &QTimer::timeout, this, &LogFollower::Drain);
  connect(&m_watcher, &QFileSystemWatcher::fileChanged, this,
          &LogFollower::Changed);
  connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
          &LogFollower::Changed);
  // Until the file exists, its directory says when it appears.
  const QFileInfo info(QString::fromStdString(m_path));
  m_watcher.addPath(info.absoluteDir().path());
  Drain();
}

LogFollower::~LogFollower() {
  Close();
}

void LogFollower::Changed() {
  if (!m_coalesce.isActive())
    m_coalesce.start();
}

bool LogFollower::Open() {
  if (m_number != 0)
    return true;
  const KeepDosError keep;
  const std::string onDisk = ResolvePath(m_path);
  if (!QFileInfo::exists(QString::fromStdString(onDisk)))
    return false;
  const int number = FreeFile();
  FOpens(onDisk, number);
  if (DosError())
    return false;
  m_number = number;
  m_onDisk = onDisk;
  m_watcher.removePaths(m_watcher.directories());
  m_watcher.addPath(QString::fromStdString(onDisk));
  return true;
}

void LogFollower::Close() {
  if (m_number == 0)
    return;
  const KeepDosError keep;
  FClose(m_number);
  m_number = 0;
  m_read = 0;
}

void LogFollower::Drain() {
  // A file written afresh over the old one (truncated by a redirection) is
  // followed from its new start.
  if (m_number != 0 &&
      QFileInfo(QString::fromStdString(m_onDisk)).size() < m_read) {
    Close();
  }
  if (!Open())
    return;
  const KeepDosError keep;
  while (true) {
    const std::string block = FGet(m_number, kReadBlock);
    if (DosError() || block.empty())
      break;
    m_read += static_cast<qint64>(block.size());
    m_sink(block);
    if (block.size() < kReadBlock)
      break;
  }
}

} // namespace kelt::flow
