// POSIX implementation of the launcher port.
#include "ProcessLauncher.h"

#include "ProcessTree.h"
#include "ToolObserver.h"
#include "X11Windows.h"
#include "XdoKeySender.h"
#include "core/FileLayer.h"
#include "core/LauncherPath.h"
#include "core/StartRequest.h"
#include "core/TracedRuns.h"
#include "core/WaitState.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

extern char** environ;

namespace kelt {
namespace {

// How long a shown window may take to get the keyboard focus.
constexpr std::chrono::seconds kFocusGrace{2};

int OpenPidFd(std::int64_t pid) {
  return static_cast<int>(
      ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
}

bool EndsWithBat(const std::string& path) {
  if (path.size() < 4) {
    return false;
  }
  return LowerCase(path.substr(path.size() - 4)) == ".bat";
}

// The variable that marks every process a start of ours leads to: the
// program, and whatever it starts, inherit it, even those that leave its
// session. A KELT started by ours (a variant of an exploration) extends the
// mark it inherited for its own starts ("mark/its-mark"), so what those
// start is still known as ours when that KELT has gone.
constexpr const char* kRunMark = "KELT_TOOL_RUN";

// True when the process's environment holds the mark, or one extended
// from it.
bool CarriesMark(std::int64_t pid, const std::string& mark) {
  const std::string environment = ProcFile(pid, "environ");
  const std::string wanted = std::string(kRunMark) + "=" + mark;
  std::size_t at = 0;
  while (at < environment.size()) {
    std::size_t end = environment.find('\0', at);
    if (end == std::string::npos)
      end = environment.size();
    const std::string_view entry(environment.data() + at, end - at);
    if (entry.substr(0, wanted.size()) == wanted &&
        (entry.size() == wanted.size() || entry[wanted.size()] == '/'))
      return true;
    at = end + 1;
  }
  return false;
}

// A module name: the text before the last "." unless the name starts with it.
std::string CutAtLastDot(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Sleeps in a nested event loop until one of the process descriptors or the
// X connection reports something, or the timeout passes (none when zero).
// Leaving the program ends every nested loop; from then on none is entered.
void SleepUntilChange(X11Windows* x11, const std::vector<int>& pidfds,
                      std::chrono::milliseconds timeout) {
  if (ProgramEnding()) {
    return;
  }
  QEventLoop loop;
  std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
  for (int fd : pidfds) {
    auto notifier =
        std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop,
                     &QEventLoop::quit);
    notifiers.push_back(std::move(notifier));
  }
  int listener = 0;
  if (x11) {
    listener = x11->AddListener([&loop] { loop.quit(); });
  }
  QTimer timer;
  if (timeout.count() > 0) {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeout);
  }
  // Events read while the caller looked at the windows would not wake the
  // loop: they count as a change at once.
  if (!(x11 && x11->Drain())) {
    loop.exec();
  }
  if (x11) {
    x11->RemoveListener(listener);
  }
}

} // namespace

struct ProcessLauncher::Child {
  std::int64_t pid = 0;
  int pidfd = -1;
  std::unique_ptr<QSocketNotifier> notifier;
  std::unique_ptr<QTimer> fallbackTimer; // only without process descriptors
  Lifetime lifetime = Lifetime::Waited;
  bool reaped = false;
  ToolResult exit = ToolResult::EndUnknown();
  std::vector<QEventLoop*> waiters;
  std::vector<std::function<void(const ToolResult&)>> onExit;
  // Run under the observer: the list it leaves and the start it observed.
  std::string accessList;
  std::string observedCommand;
  std::string observedScript;

  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    notifier.reset();
    if (pidfd >= 0) {
      ::close(pidfd);
    }
  }
};

ProcessLauncher::ProcessLauncher() : m_keys(std::make_unique<XdoKeySender>()) {
  // What a program started here leaves behind when it double-forks (a
  // daemon that left the session) is adopted by KELT rather than by init:
  // it stays a descendant, so Stop finds and ends it.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
}

// Programs left running for the designer live on; once KELT is being
// stopped, what was to be waited for and still runs (a wait cut short
// further out) is stopped and reaped.
ProcessLauncher::~ProcessLauncher() {
  if (!m_stopWaitedAtEnd)
    return;
  for (auto& [pid, child] : m_children) {
    if (child->lifetime != Lifetime::Waited || child->reaped)
      continue;
    child->onExit.clear(); // whoever asked is gone
    Reclaim(*child);
  }
}

std::string ProcessLauncher::FindProgram(const std::string& word) {
  return FindOnPath(word);
}

StartResult ProcessLauncher::Start(const Command& command, WindowStyle style,
                                   Lifetime lifetime) {
  return Spawn(command, style, lifetime, nullptr);
}

StartResult ProcessLauncher::Spawn(const Command& command, WindowStyle style,
                                   Lifetime lifetime, const SpawnSetup* setup) {
  if (command.Empty()) {
    return {false, 0, "the command line is empty"};
  }
  // Reaped programs nobody waits for are forgotten.
  for (auto it = m_children.begin(); it != m_children.end();) {
    it = it->second->reaped && it->second->waiters.empty()
             ? m_children.erase(it)
             : std::next(it);
  }
  const std::string word = command.Program();
  // A bare name is looked up on PATH only, never in the current directory
  // first: that is the project, and a project someone sent may hold
  // programs named like the tools. KELT's own batch files are started by
  // their path.
  const std::string program = FindProgram(word);
  if (program.empty()) {
    return {false, 0,
            word.find_first_of("/\\") == std::string::npos
                ? word + " was not found in the PATH directories"
                : word + " does not exist"};
  }
  std::vector<std::string> words;
  if (EndsWithBat(program)) {
    // Batch files are command-interpreter scripts and run without a window.
    words.push_back("/bin/sh");
  }
  // A program named relative to here is found there in another directory.
  words.push_back(setup && !setup->directory.empty()
                      ? std::filesystem::absolute(program).string()
                      : program);
  for (const std::string& argument : command.Arguments()) {
    words.push_back(argument);
  }
  // A step's tool runs under the observer, which records what it reads.
  std::string accessList;
  const StartRequest* request = RequestBeingStarted();
  const bool observe = request && request->observe && ObservingTools();
  if (observe) {
    std::string why;
    if (std::optional<ObservedStart> observed = UnderObserver(words, why)) {
      words = std::move(observed->words);
      accessList = std::move(observed->listFile);
    } else {
      AccessList unobserved;
      unobserved.observed = false;
      unobserved.why = why;
      NoteTracedRun({request->ShownText(), std::move(unobserved), {}});
    }
  }
  std::vector<char*> argv;
  for (std::string& w : words) {
    argv.push_back(w.data());
  }
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // A session of its own: the program outlives KELT and its terminal.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID |
                                            POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (setup) {
    // A captured run reads nothing and writes into KELT's pipes.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, setup->output, 1);
    posix_spawn_file_actions_adddup2(&actions, setup->errors, 2);
    if (!setup->directory.empty())
      posix_spawn_file_actions_addchdir_np(&actions, setup->directory.c_str());
  }
  // Nothing of KELT's but the standard streams is handed on.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  // The environment as it is, with this start's mark.
  const char* inherited = std::getenv(kRunMark);
  const std::string mark =
      (inherited && *inherited ? std::string(inherited) + "/" : std::string()) +
      std::to_string(::getpid()) + "." + std::to_string(++m_starts);
  std::string markEntry = std::string(kRunMark) + "=" + mark;
  std::vector<char*> environment;
  const std::string markPrefix = std::string(kRunMark) + "=";
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::strncmp(*entry, markPrefix.c_str(), markPrefix.size()) != 0)
      environment.push_back(*entry);
  environment.push_back(markEntry.data());
  environment.push_back(nullptr);

  pid_t pid = 0;
  const int error = posix_spawn(&pid, argv[0], &actions, &attributes,
                                argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    if (!accessList.empty())
      std::filesystem::remove(accessList);
    return {false, 0, program + ": " + std::strerror(error)};
  }

  auto child = std::make_unique<Child>();
  child->pid = pid;
  child->lifetime = lifetime;
  child->pidfd = OpenPidFd(pid);
  if (!accessList.empty()) {
    child->accessList = std::move(accessList);
    child->observedCommand = request->ShownText();
    if (EndsWithBat(program))
      child->observedScript = std::filesystem::absolute(program).string();
  }
  Child* raw = child.get();
  if (child->pidfd >= 0) {
    child->notifier =
        std::make_unique<QSocketNotifier>(child->pidfd, QSocketNotifier::Read);
    QObject::connect(child->notifier.get(), &QSocketNotifier::activated,
                     [this, raw] { Reap(*raw); });
  } else {
    // Kernels without process descriptors: check now and then instead.
    child->fallbackTimer = std::make_unique<QTimer>();
    QObject::connect(child->fallbackTimer.get(), &QTimer::timeout,
                     [this, raw] { Reap(*raw); });
    child->fallbackTimer->start(100);
  }
  m_children[pid] = std::move(child);
  m_sessions[pid] = mark;
  if (X11Windows* x11 = Display()) {
    x11->RequestStyle(pid, style);
  }
  return {true, pid, {}};
}

void ProcessLauncher::Reap(Child& child, bool block) {
  if (child.reaped) {
    return;
  }
  int status = 0;
  pid_t done = 0;
  do {
    done =
        ::waitpid(static_cast<pid_t>(child.pid), &status, block ? 0 : WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == 0) {
    return; // still running (the fallback timer's case)
  }
  child.reaped = true;
  if (done > 0)
    child.exit = WIFSIGNALED(status)
                     ? ToolResult::SignalledBy(WTERMSIG(status))
                     : ToolResult::ExitedWith(WEXITSTATUS(status));
  if (child.notifier) {
    child.notifier->setEnabled(false);
  }
  if (child.fallbackTimer) {
    child.fallbackTimer->stop();
  }
  if (!child.accessList.empty()) {
    // A list is left only once the tool has ended; a run killed with its
    // observer has none and failed anyway.
    if (std::optional<AccessList> list = TakeAccessList(child.accessList))
      NoteTracedRun(
          {child.observedCommand, std::move(*list), child.observedScript});
    child.accessList.clear();
  }
  for (QEventLoop* loop : child.waiters) {
    loop->quit();
  }
  ReapAdopted();
  // Last: a callback may start programs, which forgets reaped children.
  const ToolResult exit = child.exit;
  for (auto& callback : std::exchange(child.onExit, {})) {
    callback(exit);
  }
}

void ProcessLauncher::NotifyExit(std::int64_t pid,
                                 std::function<void(const ToolResult&)> done) {
  const auto it = m_children.find(pid);
  if (it == m_children.end() || !done) {
    return;
  }
  Reap(*it->second);
  if (it->second->reaped) {
    done(it->second->exit);
  } else {
    it->second->onExit.push_back(std::move(done));
  }
}

std::vector<std::int64_t> ProcessLauncher::Members(std::int64_t pid) {
  std::vector<std::int64_t> members;
  const auto session = m_sessions.find(pid);
  if (session == m_sessions.end()) {
    return members;
  }
  // One pass over /proc: who is in the session, and who descends from us.
  const std::int64_t self = ::getpid();
  const std::vector<ProcessEntry> table = ProcessTable();
  for (const ProcessEntry& p : table) {
    if (p.Live()) {
      if (p.session == pid)
        members.push_back(p.pid);
    } else if (p.parent == self && m_children.count(p.pid) == 0) {
      // KELT starts programs only here and is the subreaper of them all: a
      // child that is not one of its starts is a process of theirs it
      // adopted, reaped once it has ended (one that ended before anybody
      // saw it, as a daemon's middle process does, included).
      int status = 0;
      ::waitpid(static_cast<pid_t>(p.pid), &status, WNOHANG);
    }
  }
  // Our descendants that carry the start's mark: those that left the
  // session (KELT adopted them when their parent went). One seen before
  // stays a member while it lives: a process that is ending has no
  // environment left to show the mark.
  for (std::int64_t id : Descendants(table, self)) {
    const auto known = m_adopted.find(id);
    if (std::find(members.begin(), members.end(), id) == members.end() &&
        ((known != m_adopted.end() && known->second == pid) ||
         CarriesMark(id, session->second)))
      members.push_back(id);
  }
  // Each may come to KELT when its parent goes; it is reaped then.
  for (std::int64_t id : members) {
    if (m_children.count(id) == 0) {
      m_adopted.emplace(id, pid);
    }
  }
  return members;
}

void ProcessLauncher::ReapAdopted() {
  for (auto it = m_adopted.begin(); it != m_adopted.end();) {
    int status = 0;
    const pid_t id = static_cast<pid_t>(it->first);
    // Reaped here, or gone (its parent reaped it): forgotten. One that
    // still runs, or is not ours yet, is looked at again.
    const bool reaped = ::waitpid(id, &status, WNOHANG) == id;
    const bool gone = !reaped && ::kill(id, 0) != 0 && errno == ESRCH;
    it = reaped || gone ? m_adopted.erase(it) : std::next(it);
  }
}

bool ProcessLauncher::IsAlive(std::int64_t pid) {
  const auto it = m_children.find(pid);
  if (it == m_children.end()) {
    return false;
  }
  Reap(*it->second);
  return !it->second->reaped;
}

ToolResult ProcessLauncher::WaitForExit(std::int64_t pid) {
  const auto it = m_children.find(pid);
  if (it == m_children.end()) {
    return ToolResult::EndUnknown();
  }
  Child& child = *it->second;
  Reap(child);
  // Leaving the program quits the nested loop and ends the wait.
  while (!child.reaped && !ProgramEnding()) {
    QEventLoop loop;
    child.waiters.push_back(&loop);
    loop.exec();
    child.waiters.erase(
        std::find(child.waiters.begin(), child.waiters.end(), &loop));
  }
  const bool givenUp = !child.reaped;
  // KELT is stopped before the program ends: it goes first, and the wait
  // says it was given up, whatever status the stopped program ends with.
  // When the designer leaves, it runs on.
  if (givenUp && m_stopWaitedAtEnd && child.lifetime == Lifetime::Waited)
    Reclaim(child);
  const ToolResult result = givenUp ? ToolResult::GivenUp() : child.exit;
  if (child.reaped && child.waiters.empty()) {
    m_children.erase(pid);
  }
  return result;
}

void ProcessLauncher::WaitForStartup(std::int64_t pid,
                                     std::chrono::milliseconds timeout) {
  X11Windows* x11 = Display();
  if (!x11) {
    return;
  }
  const int pidfd = OpenPidFd(pid);
  if (pidfd < 0) {
    return; // already gone
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::optional<std::chrono::steady_clock::time_point> focusDeadline;
  while (!ProgramEnding()) {
    // A process descriptor turns readable when the process ends.
    pollfd probe{pidfd, POLLIN, 0};
    if (::poll(&probe, 1, 0) > 0) {
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!focusDeadline) {
      const auto windows = x11->List();
      if (std::any_of(windows.begin(), windows.end(), [pid](const auto& w) {
            return w.pid == pid && !w.title.empty();
          })) {
        // Shown; keys need the focus too, which follows a moment later
        // unless the window manager decides otherwise.
        focusDeadline = std::min(deadline, now + kFocusGrace);
      }
    }
    if (focusDeadline && (x11->HasFocus(pid) || now >= *focusDeadline)) {
      break;
    }
    const auto until = focusDeadline ? *focusDeadline : deadline;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
    if (left.count() <= 0) {
      break;
    }
    SleepUntilChange(x11, {pidfd}, left);
  }
  ::close(pidfd);
}

std::vector<TaskEntry> ProcessLauncher::Tasks() {
  return ProcTasks();
}

std::vector<std::string> ProcessLauncher::TaskArguments(std::int64_t pid) {
  return ProcArguments(pid);
}

std::vector<TopLevelWindow> ProcessLauncher::Windows() {
  X11Windows* x11 = Display();
  return x11 ? x11->List() : std::vector<TopLevelWindow>{};
}

KeysResult ProcessLauncher::SendKeys(const std::string& group) {
  return m_keys->Send(group);
}

void ProcessLauncher::WaitForChange(const std::vector<std::int64_t>& pids) {
  X11Windows* x11 = Display();
  std::vector<int> pidfds;
  bool gone = false;
  for (std::int64_t pid : pids) {
    const int fd = OpenPidFd(pid);
    if (fd < 0) {
      gone = true; // ended meanwhile: that is the change
    } else {
      pidfds.push_back(fd);
    }
  }
  if (!gone && (x11 || !pidfds.empty())) {
    SleepUntilChange(x11, pidfds, std::chrono::milliseconds(0));
  }
  for (int fd : pidfds) {
    ::close(fd);
  }
}

bool ProcessLauncher::SignalSession(std::int64_t pid, bool kill) {
  if (m_sessions.count(pid) == 0) {
    return false; // not a program of ours
  }
  ReapAdopted();
  const int signal = kill ? SIGKILL : SIGTERM;
  bool any = false;
  // The group first (one call reaches a whole pipeline), then whatever left
  // the group but stayed in the session.
  if (::kill(-static_cast<pid_t>(pid), signal) == 0) {
    any = true;
  }
  for (std::int64_t member : Members(pid)) {
    if (::kill(static_cast<pid_t>(member), signal) == 0) {
      any = true;
    }
  }
  return any;
}

bool ProcessLauncher::WaitSessionEnd(std::int64_t pid,
                                     std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Our own program is reaped here, so it does not stay as a zombie.
    if (const auto it = m_children.find(pid); it != m_children.end()) {
      Reap(*it->second);
    }
    ReapAdopted();
    const std::vector<std::int64_t> members = Members(pid);
    if (members.empty()) {
      // The program may have ended between its reaping above and the look
      // at its session: it is reaped now, not left to the event loop.
      if (const auto it = m_children.find(pid); it != m_children.end())
        Reap(*it->second);
      ReapAdopted();
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ProgramEnding()) {
      return false;
    }
    // Sleeps until one of them ends; a process that ended before its
    // descriptor was opened is the change itself.
    std::vector<int> pidfds;
    bool gone = false;
    for (std::int64_t member : members) {
      const int fd = OpenPidFd(member);
      if (fd < 0) {
        gone = true;
      } else {
        pidfds.push_back(fd);
      }
    }
    if (!gone) {
      SleepUntilChange(nullptr, pidfds,
                       std::max(left, std::chrono::milliseconds(1)));
    }
    for (int fd : pidfds) {
      ::close(fd);
    }
  }
}

void ProcessLauncher::Reclaim(Child& child) {
  const std::int64_t pid = child.pid;
  SignalSession(pid, false);
  if (!AwaitSessionEnd(pid, kStopGrace)) {
    SignalSession(pid, true);
    AwaitSessionEnd(pid, kStopGrace);
  }
  // Killed, it ends at once; its status is collected before KELT goes, so
  // init never inherits it.
  Reap(child, true);
}

bool ProcessLauncher::AwaitSessionEnd(std::int64_t pid,
                                      std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (const auto it = m_children.find(pid); it != m_children.end())
      Reap(*it->second);
    ReapAdopted();
    const std::vector<std::int64_t> members = Members(pid);
    if (members.empty()) {
      ReapAdopted();
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return false;
    // A process descriptor turns readable when its process ends; one that
    // ended before it was opened is the change itself.
    std::vector<pollfd> probes;
    bool gone = false;
    for (std::int64_t member : members) {
      const int fd = OpenPidFd(member);
      if (fd < 0)
        gone = true;
      else
        probes.push_back({fd, POLLIN, 0});
    }
    if (!gone)
      ::poll(probes.data(), probes.size(),
             static_cast<int>(std::max<long long>(left.count(), 1)));
    for (const pollfd& probe : probes)
      ::close(probe.fd);
  }
}

void ProcessLauncher::SetKeyDelay(std::chrono::microseconds delay) {
  m_keys->SetKeyDelay(delay);
}

std::string ProcessLauncher::DisplayProblem() {
  Display();
  return m_x11Error;
}

X11Windows* ProcessLauncher::Display() {
  if (!m_x11Tried) {
    m_x11Tried = true;
    m_x11 = X11Windows::Open(m_x11Error);
  }
  return m_x11.get();
}

std::vector<TaskEntry> ProcTasks() {
  std::vector<TaskEntry> tasks;
  const std::int64_t user = ::geteuid();
  for (const ProcessEntry& p : ProcessTable()) {
    if (p.user != user || !p.Live())
      continue;
    std::string module = p.name;
    if (module.size() == 15) {
      // The kernel keeps 15 characters; the program's own first argument
      // usually has the whole name.
      const std::string cmdline = ProcFile(p.pid, "cmdline");
      std::string first = cmdline.substr(0, cmdline.find('\0'));
      first = first.substr(
          first.rfind('/') == std::string::npos ? 0 : first.rfind('/') + 1);
      if (first.size() > module.size() && first.compare(0, 15, module) == 0)
        module = first;
    }
    tasks.push_back({p.pid, CutAtLastDot(module)});
  }
  return tasks;
}

std::vector<std::string> ProcArguments(std::int64_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  struct stat owner {};
  if (pid <= 0 || ::stat(base.c_str(), &owner) != 0 ||
      owner.st_uid != ::geteuid()) {
    return {};
  }
  // The words as the program was started, each ended by a NUL.
  const std::string cmdline = ProcFile(pid, "cmdline");
  std::vector<std::string> words;
  for (std::size_t at = 0; at < cmdline.size();) {
    std::size_t end = cmdline.find('\0', at);
    if (end == std::string::npos) {
      end = cmdline.size();
    }
    words.push_back(cmdline.substr(at, end - at));
    at = end + 1;
  }
  if (!words.empty()) {
    words.erase(words.begin());
  }
  return words;
}

} // namespace kelt
