// The project lock over QLockFile: the file holds the owner's process id,
// host and program name, and a file whose owner is no longer running on
// this host is stale.
#include "ProjectLock.h"

#include "core/WaitState.h"

#include <QDir>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QSocketNotifier>

#include <sys/syscall.h>
#include <unistd.h>

namespace kelt::flow {

ProjectLock::ProjectLock(const std::string& projectDirectory)
    : m_path(QDir(QString::fromStdString(projectDirectory))
                 .filePath(kProjectLockFileName)
                 .toStdString()),
      m_file(std::make_unique<QLockFile>(QString::fromStdString(m_path))) {
  // Only a dead owner makes a lock stale, never its age: a step may run
  // for hours.
  m_file->setStaleLockTime(0);
  Try();
}

ProjectLock::~ProjectLock() = default; // QLockFile removes a held file

bool ProjectLock::Try() {
  m_held = m_file->tryLock(0);
  switch (m_file->error()) {
  case QLockFile::NoError:
  case QLockFile::LockFailedError:
    m_problem.clear();
    break;
  case QLockFile::PermissionError:
    m_problem = "the lock file " + m_path + " cannot be made (no permission)";
    break;
  case QLockFile::UnknownError:
    m_problem = "the lock file " + m_path + " cannot be made";
    break;
  }
  return m_held;
}

std::string ProjectLock::Holder() const {
  qint64 pid = 0;
  QString host;
  QString program;
  if (!m_file->getLockInfo(&pid, &host, &program))
    return "another process";
  std::string text = "process " + std::to_string(pid);
  if (!host.isEmpty() && host != QSysInfo::machineHostName())
    text += " on " + host.toStdString();
  return text;
}

bool ProjectLock::Wait() {
  while (!Try()) {
    if (!m_problem.empty() || ProgramEnding())
      return false;
    // Wakes when the file goes (the owner ended its run) or the owner
    // ends without removing it (killed): then the file is stale.
    QEventLoop loop;
    QFileSystemWatcher watcher;
    const QString file = QString::fromStdString(m_path);
    watcher.addPath(file);
    watcher.addPath(QFileInfo(file).absolutePath());
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop,
                     &QEventLoop::quit);
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop,
                     &QEventLoop::quit);
    qint64 pid = 0;
    int pidfd = -1;
    std::unique_ptr<QSocketNotifier> ended;
    if (m_file->getLockInfo(&pid, nullptr, nullptr) && pid > 0)
      pidfd = static_cast<int>(
          ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (pidfd >= 0) {
      ended = std::make_unique<QSocketNotifier>(pidfd, QSocketNotifier::Read);
      QObject::connect(ended.get(), &QSocketNotifier::activated, &loop,
                       &QEventLoop::quit);
    }
    // Freed between the first look and the watch: no event would come.
    const bool freed = Try();
    if (!freed && m_problem.empty() && !ProgramEnding())
      loop.exec();
    ended.reset();
    if (pidfd >= 0)
      ::close(pidfd);
    if (freed)
      return true;
  }
  return true;
}

std::string ProjectBusyText(const ProjectLock& lock) {
  return "Another KELT (" + lock.Holder() +
         ") is running a step on this project. Run this one when it is done.";
}

} // namespace kelt::flow
