// The project lock: made whole under its name in one step (a hard link of
// a file already written), so no KELT of this version leaves a lock that
// names no owner; held open with a kernel lock on it while held, which is
// what Qt's lock file of earlier versions does too.
#include "ProjectLock.h"

#include "core/WaitState.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

namespace kelt::flow {
namespace {

// A lock that names no owner is one an earlier version was writing at
// that moment (it creates the file, then writes it) or one left cut short;
// after this long no one is writing it.
constexpr std::int64_t kNamelessNs = 5'000'000'000;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string Canonical(const std::string& directory) {
  const QString canonical =
      QFileInfo(QString::fromStdString(directory)).canonicalFilePath();
  return canonical.isEmpty() ? directory : canonical.toStdString();
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string Reason(int error) {
  if (error == EACCES || error == EPERM)
    return "no permission";
  if (error == EROFS)
    return "read-only file system";
  return std::strerror(error);
}

} // namespace

ProjectLock::ProjectLock(const std::string& projectDirectory)
    : m_directory(projectDirectory),
      m_path(QDir(QString::fromStdString(projectDirectory))
                 .filePath(kProjectLockFileName)
                 .toStdString()) {
  Try();
}

ProjectLock::~ProjectLock() {
  if (!m_held)
    return;
  // Only our own file: one that took its place is someone else's.
  struct stat st {};
  if (::lstat(m_path.c_str(), &st) == 0 &&
      static_cast<std::uint64_t>(st.st_dev) == m_device &&
      static_cast<std::uint64_t>(st.st_ino) == m_inode)
    ::unlink(m_path.c_str());
  if (m_fd >= 0)
    ::close(m_fd);
}

bool ProjectLock::Create() {
  LockOwner me;
  me.pid = QCoreApplication::applicationPid();
  me.program = QFileInfo(QCoreApplication::applicationFilePath())
                   .fileName()
                   .toStdString();
  if (me.program.empty())
    me.program = "kelt";
  me.host = QSysInfo::machineHostName().toStdString();
  me.machineId = QSysInfo::machineUniqueId().toStdString();
  me.bootId = QSysInfo::bootUniqueId().toStdString();
  me.startTicks = SeeProcess(me.pid).startTicks;
  me.project = Canonical(m_directory);
  const std::string text = FormatLockFile(me);

  std::string temp = m_path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    m_problem =
        "the lock file " + m_path + " cannot be made (" + Reason(errno) + ")";
    return false;
  }
  bool ok = ::fchmod(fd, 0644) == 0 && WriteAll(fd, text);
  int error = ok ? 0 : errno;
  if (ok && ::link(temp.c_str(), m_path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  ::unlink(temp.c_str());
  if (!ok && error != EEXIST && error != 0 && error != ENOSPC) {
    // A file system without hard links: made under its name at once, and
    // written at once.
    ::close(fd);
    fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    error = fd < 0 ? errno : 0;
    ok = fd >= 0 && WriteAll(fd, text);
    if (fd >= 0 && !ok) {
      error = errno;
      ::unlink(m_path.c_str());
    }
  }
  if (!ok) {
    if (fd >= 0)
      ::close(fd);
    if (error != EEXIST)
      m_problem =
          "the lock file " + m_path + " cannot be made (" + Reason(error) + ")";
    return false;
  }
  struct stat st {};
  ::fstat(fd, &st);
  m_device = static_cast<std::uint64_t>(st.st_dev);
  m_inode = static_cast<std::uint64_t>(st.st_ino);
  (void)::flock(fd, LOCK_EX | LOCK_NB);
  m_fd = fd;
  return true;
}

bool ProjectLock::Stale() {
  m_owner.reset();
  m_busy = Busy::Owner;
  struct stat st {};
  if (::lstat(m_path.c_str(), &st) != 0)
    return false; // gone meanwhile: the next try takes it
  m_seenInode = static_cast<std::uint64_t>(st.st_ino);
  if (S_ISDIR(st.st_mode)) {
    m_busy = Busy::Directory;
    return false;
  }
  const int fd = ::open(m_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    m_busy = errno == ENOENT ? Busy::Owner : Busy::Unreadable;
    return false;
  }
  std::string bytes(4096, '\0');
  const ssize_t n = ::read(fd, bytes.data(), bytes.size());
  bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  // An earlier version holds a kernel lock on its lock file while it runs.
  const bool kernelLocked =
      ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  m_owner = ParseLockFile(bytes);
  if (!m_owner) {
    m_busy = Busy::Nameless;
    m_namelessUntilNs =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
        st.st_mtim.tv_nsec + kNamelessNs;
    return !kernelLocked && NowNs() >= m_namelessUntilNs;
  }
  switch (JudgeOwner(*m_owner, ThisMachine(m_directory))) {
  case OwnerState::Running:
    return false;
  case OwnerState::Elsewhere:
    m_busy = Busy::Elsewhere;
    return false;
  case OwnerState::Gone:
    return !kernelLocked;
  }
  return false;
}

void ProjectLock::TakeOver() {
  // Two processes taking over one stale lock at once: one at a time, and
  // only the file judged, so that neither removes the lock the other made.
  const int dir = ::open(QFileInfo(QString::fromStdString(m_path))
                             .absolutePath()
                             .toStdString()
                             .c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0)
    (void)::flock(dir, LOCK_EX);
  struct stat st {};
  if (::lstat(m_path.c_str(), &st) == 0 &&
      static_cast<std::uint64_t>(st.st_ino) == m_seenInode &&
      !S_ISDIR(st.st_mode))
    ::unlink(m_path.c_str());
  m_held = Create();
  if (dir >= 0)
    ::close(dir);
}

bool ProjectLock::Try() {
  if (m_held)
    return true;
  m_problem.clear();
  m_held = Create();
  if (m_held || !m_problem.empty())
    return m_held;
  if (Stale())
    TakeOver();
  return m_held;
}

std::string ProjectLock::Holder() const {
  if (!m_owner)
    return "another process";
  std::string text = "process " + std::to_string(m_owner->pid);
  if (m_busy == Busy::Elsewhere && !m_owner->host.empty())
    text += " on " + m_owner->host;
  return text;
}

std::string ProjectLock::WayOut() const {
  switch (m_busy) {
  case Busy::Owner:
    return {};
  case Busy::Elsewhere:
    return "its lock " + m_path + " stays until it ends there; if no KELT " +
           "runs on " + (m_owner->host.empty() ? "it" : m_owner->host) +
           " any more, delete the lock";
  case Busy::Directory:
    return m_path + " is a directory, not KELT's lock: remove it to run steps" +
           " on this project";
  case Busy::Unreadable:
    return "its lock " + m_path +
           " cannot be read; if no KELT runs a step on this project, delete it";
  case Busy::Nameless:
    return "its lock " + m_path + " names no owner; it is taken over when" +
           " no one writes it any more, or delete it";
  }
  return {};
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
    int pidfd = -1;
    std::unique_ptr<QSocketNotifier> ended;
    if (m_owner && m_busy == Busy::Owner)
      pidfd = static_cast<int>(
          ::syscall(SYS_pidfd_open, static_cast<pid_t>(m_owner->pid), 0));
    if (pidfd >= 0) {
      ended = std::make_unique<QSocketNotifier>(pidfd, QSocketNotifier::Read);
      QObject::connect(ended.get(), &QSocketNotifier::activated, &loop,
                       &QEventLoop::quit);
    }
    // A lock naming no owner is looked at again once no one can be writing
    // it.
    QTimer left;
    left.setSingleShot(true);
    QObject::connect(&left, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (m_busy == Busy::Nameless)
      left.start(static_cast<int>(
          std::max<std::int64_t>(0, m_namelessUntilNs - NowNs()) / 1'000'000 +
          10));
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
  std::string text = "Another KELT (" + lock.Holder() +
                     ") is running a step on this project. Run this one when "
                     "it is done.";
  if (std::string way = lock.WayOut(); !way.empty()) {
    way[0] =
        static_cast<char>(std::toupper(static_cast<unsigned char>(way[0])));
    text += " " + way + ".";
  }
  return text;
}

std::string ProjectWaitText(const ProjectLock& lock) {
  std::string text =
      "waiting for " + lock.Holder() + " to end its step on this project";
  if (const std::string way = lock.WayOut(); !way.empty())
    text += " (" + way + ")";
  return text;
}

} // namespace kelt::flow
