// The trace loop. Each file call costs one stop, at its seccomp stop, where
// the kind of access is decided from the call and a stat of the name: the
// call itself has not run yet, so a name it creates or removes is judged
// as the tool asked, not as the call turned out.
#include "Tracer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Paths.h"
#include "SyscallFilter.h"

namespace kelt::observe {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kFirstRead = 256;

// Descriptor arguments are ints: only the low half counts, and an i386
// call's AT_FDCWD arrives zero-extended.
int Fd(std::uint64_t arg) {
  return static_cast<int>(static_cast<std::uint32_t>(arg));
}

bool IsStopSignal(int signal) {
  return signal == SIGSTOP || signal == SIGTSTP || signal == SIGTTIN ||
         signal == SIGTTOU;
}

// ENOTDIR: a leading name is a file, so this one cannot exist either.
bool IsAbsent(int error) {
  return error == ENOENT || error == ENOTDIR;
}

std::string ProcPath(pid_t tid, const char* what) {
  return "/proc/" + std::to_string(tid) + "/" + what;
}

} // namespace

Tracer::Tracer(pid_t child, Process first) : m_child(child) {
  m_tasks.emplace(child, std::make_shared<Process>(std::move(first)));
}

int Tracer::Run() {
  for (;;) {
    int status = 0;
    const pid_t tid = waitpid(-1, &status, __WALL);
    if (tid < 0) {
      if (errno == EINTR)
        continue;
      return 0; // no child left, which cannot be while ours runs
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      m_tasks.erase(tid);
      m_unclaimed.erase(tid);
      if (tid == m_child)
        return status;
      continue;
    }
    if (WIFSTOPPED(status))
      OnStop(tid, status);
  }
}

void Tracer::OnStop(pid_t tid, int status) {
  const auto task = m_tasks.find(tid);
  if (task == m_tasks.end()) {
    // The first stop of a task whose parent's event has not come yet.
    m_unclaimed.insert(tid);
    return;
  }
  const int signal = WSTOPSIG(status);
  switch (status >> 16) {
  case PTRACE_EVENT_SECCOMP:
    OnFileCall(tid, *task->second);
    Resume(tid, 0);
    return;
  case PTRACE_EVENT_FORK:
  case PTRACE_EVENT_VFORK:
  case PTRACE_EVENT_CLONE:
    OnNewTask(tid, status >> 16);
    Resume(tid, 0);
    return;
  case PTRACE_EVENT_EXEC:
    OnExecDone(tid);
    Resume(tid, 0);
    return;
  case PTRACE_EVENT_STOP:
    // A group stop (the stop signal) is kept: the task stays stopped until
    // a SIGCONT, which reports another stop of this kind. The first stop of
    // a new task and that wake-up (SIGTRAP) just go on.
    if (IsStopSignal(signal)) {
      if (ptrace(PTRACE_LISTEN, tid, nullptr, nullptr) < 0 && errno != ESRCH)
        Resume(tid, 0);
      return;
    }
    Resume(tid, 0);
    return;
  case 0:
    // A signal on its way to the task: deliver it.
    Resume(tid, signal);
    return;
  default:
    Resume(tid, 0);
    return;
  }
}

void Tracer::OnNewTask(pid_t tid, int event) {
  unsigned long message = 0;
  if (ptrace(PTRACE_GETEVENTMSG, tid, nullptr, &message) < 0)
    return;
  const auto child = static_cast<pid_t>(message);
  const std::shared_ptr<Process> parent = m_tasks[tid];
  // A thread shares its process's directory and program; a new process
  // starts with copies that its own calls change.
  struct stat st;
  const bool thread =
      event == PTRACE_EVENT_CLONE &&
      stat(("/proc/" + std::to_string(tid) + "/task/" + std::to_string(child))
               .c_str(),
           &st) == 0;
  m_tasks[child] = thread ? parent : std::make_shared<Process>(*parent);
  if (m_unclaimed.erase(child) > 0)
    Resume(child, 0);
}

void Tracer::OnExecDone(pid_t tid) {
  // A thread other than the leader that runs exec takes over the leader's
  // id; its own id is gone.
  unsigned long former = 0;
  if (ptrace(PTRACE_GETEVENTMSG, tid, nullptr, &former) == 0 &&
      static_cast<pid_t>(former) != tid) {
    const auto it = m_tasks.find(static_cast<pid_t>(former));
    if (it != m_tasks.end()) {
      const std::shared_ptr<Process> process = it->second;
      m_tasks.erase(it);
      m_tasks[tid] = process;
    }
  }
  Process& process = *m_tasks[tid];
  if (!process.execName.empty()) {
    // The name it was started by, as the kernel names the process: a
    // program behind a link or an interpreted script is known by that name.
    process.program = std::move(process.execName);
    process.execName.clear();
  } else if (ReadLink(ProcPath(tid, "exe"), m_link)) {
    process.program = BaseName(m_link);
  }
  process.cwdKnown = false;
}

void Tracer::OnFileCall(pid_t tid, Process& process) {
  __ptrace_syscall_info info;
  if (ptrace(PTRACE_GET_SYSCALL_INFO, tid, sizeof info, &info) <= 0 ||
      info.op != PTRACE_SYSCALL_INFO_SECCOMP)
    return;
  const std::uint64_t* a = info.seccomp.args;
  switch (static_cast<FileCall>(info.seccomp.ret_data)) {
  case FileCall::Open:
    OnOpen(tid, process, AT_FDCWD, a[0], a[1]);
    break;
  case FileCall::OpenAt:
    OnOpen(tid, process, Fd(a[0]), a[1], a[2]);
    break;
  case FileCall::OpenAt2: {
    // struct open_how begins with its 64-bit flags.
    std::uint64_t flags = 0;
    iovec local{&flags, sizeof flags};
    iovec remote{reinterpret_cast<void*>(a[2]), sizeof flags};
    if (process_vm_readv(tid, &local, 1, &remote, 1, 0) ==
        static_cast<ssize_t>(sizeof flags))
      OnOpen(tid, process, Fd(a[0]), a[1], flags);
    break;
  }
  case FileCall::WriteName:
    OnWrite(tid, process, AT_FDCWD, a[0]);
    break;
  case FileCall::Exec:
    OnExec(tid, process, AT_FDCWD, a[0], 0);
    break;
  case FileCall::ExecAt:
    OnExec(tid, process, Fd(a[0]), a[1], a[4]);
    break;
  case FileCall::Stat:
    OnLookUp(tid, process, AT_FDCWD, a[0], true);
    break;
  case FileCall::Lstat:
    OnLookUp(tid, process, AT_FDCWD, a[0], false);
    break;
  case FileCall::StatAt:
  case FileCall::AccessAt2:
    OnLookUp(tid, process, Fd(a[0]), a[1], !(a[3] & AT_SYMLINK_NOFOLLOW));
    break;
  case FileCall::Statx:
    OnLookUp(tid, process, Fd(a[0]), a[1], !(a[2] & AT_SYMLINK_NOFOLLOW));
    break;
  case FileCall::AccessAt:
    OnLookUp(tid, process, Fd(a[0]), a[1], true);
    break;
  case FileCall::ReadlinkAt:
    OnLookUp(tid, process, Fd(a[0]), a[1], false);
    break;
  case FileCall::Rename:
    OnWrite(tid, process, AT_FDCWD, a[0]);
    OnWrite(tid, process, AT_FDCWD, a[1]);
    break;
  case FileCall::RenameAt:
    OnWrite(tid, process, Fd(a[0]), a[1]);
    OnWrite(tid, process, Fd(a[2]), a[3]);
    break;
  case FileCall::UnlinkAt:
    OnWrite(tid, process, Fd(a[0]), a[1]);
    break;
  case FileCall::Mkdir:
    OnMkdir(tid, process, AT_FDCWD, a[0]);
    break;
  case FileCall::MkdirAt:
    OnMkdir(tid, process, Fd(a[0]), a[1]);
    break;
  case FileCall::Link:
  case FileCall::Symlink:
    OnWrite(tid, process, AT_FDCWD, a[1]);
    break;
  case FileCall::LinkAt:
    OnWrite(tid, process, Fd(a[2]), a[3]);
    break;
  case FileCall::SymlinkAt:
    OnWrite(tid, process, Fd(a[1]), a[2]);
    break;
  case FileCall::Chdir:
    // Read again from /proc at the next relative name, once the call has
    // run: no second stop to learn whether it worked.
    process.cwdKnown = false;
    break;
  case FileCall::Foreign:
    break;
  }
}

void Tracer::OnOpen(pid_t tid, Process& process, int dirfd, std::uint64_t name,
                    std::uint64_t flags) {
  // An unnamed temporary file names only its directory; linkat gives it a
  // name later, and that is recorded there.
  if ((flags & O_TMPFILE) == O_TMPFILE)
    return;
  if (!Resolve(tid, process, dirfd, name))
    return;
  if (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) {
    m_accesses.Add(AccessKind::Write, process.program, m_path);
    return;
  }
  struct stat st;
  if (stat(m_path.c_str(), &st) < 0) {
    if (IsAbsent(errno))
      m_accesses.Add(AccessKind::Absent, process.program, m_path);
    return;
  }
  // A descriptor opened with O_PATH reads nothing; directories are not
  // inputs of their own.
  if (S_ISREG(st.st_mode) && !(flags & O_PATH))
    m_accesses.Add(AccessKind::Read, process.program, m_path);
}

void Tracer::OnExec(pid_t tid, Process& process, int dirfd, std::uint64_t name,
                    std::uint64_t flags) {
  if (!Resolve(tid, process, dirfd, name, (flags & AT_EMPTY_PATH) != 0))
    return;
  struct stat st;
  if (stat(m_path.c_str(), &st) < 0) {
    if (IsAbsent(errno))
      m_accesses.Add(AccessKind::Absent, process.program, m_path);
    return;
  }
  // A run belongs to the program it starts.
  process.execName = BaseName(m_path);
  m_accesses.Add(AccessKind::Execute, process.execName, m_path);
}

void Tracer::OnLookUp(pid_t tid, Process& process, int dirfd,
                      std::uint64_t name, bool follow) {
  if (!Resolve(tid, process, dirfd, name))
    return;
  struct stat st;
  const int rc =
      follow ? stat(m_path.c_str(), &st) : lstat(m_path.c_str(), &st);
  if (rc < 0 && IsAbsent(errno))
    m_accesses.Add(AccessKind::Absent, process.program, m_path);
}

void Tracer::OnWrite(pid_t tid, Process& process, int dirfd,
                     std::uint64_t name) {
  if (Resolve(tid, process, dirfd, name))
    m_accesses.Add(AccessKind::Write, process.program, m_path);
}

void Tracer::OnMkdir(pid_t tid, Process& process, int dirfd,
                     std::uint64_t name) {
  // Making a directory that is there already changes nothing (the call
  // fails), and tools make their output directories on every run.
  if (!Resolve(tid, process, dirfd, name))
    return;
  struct stat st;
  if (lstat(m_path.c_str(), &st) < 0 && IsAbsent(errno))
    m_accesses.Add(AccessKind::Write, process.program, m_path);
}

bool Tracer::Resolve(pid_t tid, Process& process, int dirfd, std::uint64_t name,
                     bool emptyIsFd) {
  if (!ReadString(tid, name, m_name))
    return false;
  if (!m_name.empty() && m_name.front() == '/') {
    Normalise(m_path, "/", m_name);
    return true;
  }
  if (m_name.empty() && !emptyIsFd)
    return false; // fails with ENOENT, names nothing
  const std::string* base = &m_base;
  if (dirfd == AT_FDCWD) {
    if (!process.cwdKnown) {
      process.cwdKnown = ReadLink(ProcPath(tid, "cwd"), process.cwd);
      if (!process.cwdKnown)
        return false;
    }
    base = &process.cwd;
  } else if (!ReadLink(ProcPath(tid, "fd") + "/" + std::to_string(dirfd),
                       m_base)) {
    return false;
  }
  // A descriptor of a pipe or socket has no path to be relative to.
  if (base->empty() || base->front() != '/')
    return false;
  Normalise(m_path, *base, m_name);
  return true;
}

bool Tracer::ReadString(pid_t tid, std::uint64_t address, std::string& out) {
  out.clear();
  char chunk[kPage];
  // Most names are short: a first small read, then whole pages, never
  // across a page end in one read, as the next page may not be mapped.
  std::size_t want = kFirstRead;
  while (out.size() < PATH_MAX) {
    const std::size_t size = std::min(want, kPage - address % kPage);
    iovec local{chunk, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    const ssize_t got = process_vm_readv(tid, &local, 1, &remote, 1, 0);
    if (got <= 0)
      return false;
    const auto* end = static_cast<const char*>(
        std::memchr(chunk, '\0', static_cast<std::size_t>(got)));
    if (end != nullptr) {
      out.append(chunk, static_cast<std::size_t>(end - chunk));
      return true;
    }
    out.append(chunk, static_cast<std::size_t>(got));
    address += static_cast<std::uint64_t>(got);
    want = kPage;
  }
  return false;
}

bool Tracer::ReadLink(const std::string& link, std::string& out) {
  out.resize(PATH_MAX);
  const ssize_t got = readlink(link.c_str(), out.data(), out.size());
  if (got <= 0) {
    out.clear();
    return false;
  }
  out.resize(static_cast<std::size_t>(got));
  return true;
}

void Tracer::Resume(pid_t tid, int signal) {
  // ESRCH: the task was killed meanwhile; its end is reported next.
  ptrace(PTRACE_CONT, tid, nullptr,
         reinterpret_cast<void*>(static_cast<long>(signal)));
}

} // namespace kelt::observe
