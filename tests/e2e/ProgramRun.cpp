// The end-to-end tests' driver of the real program.
#include "ProgramRun.h"

#include "tests/support/Shell.h"
#include "tests/support/StandinJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iostream>
#include <optional>

// Starts the real program with posix_spawn on a demo installation, follows it with waitpid and
// keeps its output in files. SetUp writes the installation and makes a mark unique to the fixture;
// StartProgram layers the environments, adds the mark and spawns a run that the fixture owns. A
// run's state changes in Running, which reaps the process, and the waiting, signalling and killing
// methods go through it. EndRuns destroys the runs first and then searches /proc for the mark,
// which finds helper processes that outlived the program.
extern char** environ;

namespace kelt::test {

namespace {

// The name of the mark every process the program starts inherits.
constexpr const char* kMarkVariable = "KELT_E2E_PROGRAM_OF";
// How long a process of the program may take to go once the test is over.
constexpr auto kLeftoverGrace = 3s;

std::optional<std::string> ReadProcFile(pid_t pid, const char* name) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  std::optional<std::string> text = ReadOpenFile(fd);
  ::close(fd);
  return text;
}

// Running processes whose environment holds the mark (NAME=VALUE), each
// with its command line.
std::vector<std::pair<pid_t, std::string>>
MarkedProcesses(const std::string& mark) {
  std::vector<std::pair<pid_t, std::string>> found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr)
    return found;
  while (const dirent* entry = ::readdir(proc)) {
    const std::string name = entry->d_name;
    // Only all-digit names in /proc are processes; skipping the rest, such as "self", also keeps
    // std::stol from throwing.
    if (name.empty() ||
        name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    const std::optional<std::string> environment = ReadProcFile(pid, "environ");
    if (!environment)
      continue; // gone, or another user's
    bool marked = false;
    // The entries are separated by NUL and each is compared whole, so a mark ending in "-1" does
    // not match one ending in "-12". In "A=1\0B=2\0" the first entry ends at 3 and the next starts
    // at 4. A last entry without its NUL gives npos, which ends the loop.
    for (std::size_t at = 0; at < environment->size() && !marked;) {
      const std::size_t end = environment->find('\0', at);
      marked = environment->compare(at, end - at, mark) == 0;
      at = end == std::string::npos ? end : end + 1;
    }
    if (!marked || !ProcessRuns(pid))
      continue;
    // A process that goes before this read is still listed, with an empty command line.
    std::string command = ReadProcFile(pid, "cmdline").value_or("");
    std::replace(command.begin(), command.end(), '\0', ' ');
    found.emplace_back(pid, command);
  }
  ::closedir(proc);
  return found;
}

std::string Tail(const std::string& text) {
  constexpr std::size_t kShown = 4000;
  // Counted in bytes: a text of 4100 gives "..." and its last 4000.
  return text.size() <= kShown ? text
                               : "..." + text.substr(text.size() - kShown);
}

} // namespace

ProgramRun::ProgramRun(std::string description, std::string outPath,
                       std::string errPath)
    : m_description(std::move(description)), m_outPath(std::move(outPath)),
      m_errPath(std::move(errPath)) {}

ProgramRun::~ProgramRun() {
  // The question itself reaps a run that has ended unnoticed, so such a run passes without a
  // failure.
  if (Running()) {
    ADD_FAILURE() << m_description << " was left running";
    Kill();
  }
}

bool ProgramRun::Spawn(const std::vector<std::string>& argv,
                       const std::vector<std::string>& environment,
                       const std::string& directory, bool closedOutput,
                       std::string& error) {
  // Everything the child needs is made here: it only opens its files,
  // changes directory and runs the program.
  std::vector<std::string> words = argv;
  // posix_spawn takes arrays of writable pointers closed by a null. They point into `words` and
  // `settings`, which must not change or go away before the call.
  std::vector<char*> args;
  for (std::string& word : words)
    args.push_back(word.data());
  args.push_back(nullptr);
  std::vector<std::string> settings = environment;
  std::vector<char*> env;
  for (std::string& setting : settings)
    env.push_back(setting.data());
  env.push_back(nullptr);

  // With O_CLOEXEC the child loses both pipe ends when the program starts and keeps only the copy
  // dup2 makes as its standard output. Otherwise it would hold a reader of its own pipe.
  int ends[2] = {-1, -1};
  if (closedOutput && ::pipe2(ends, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  if (closedOutput)
    posix_spawn_file_actions_adddup2(&files, ends[1], 1);
  else
    posix_spawn_file_actions_addopen(&files, 1, m_outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, m_errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added, so the output files are opened before the
  // directory changes and relative paths to them mean the test's directory.
  posix_spawn_file_actions_addchdir_np(&files, directory.c_str());
  // The signals as a shell leaves them to a program it starts.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD})
    sigaddset(&defaults, signal);
  // A spawned program inherits the blocked signals and the ignored ones, so the mask is emptied
  // and these signals go back to their defaults. Neither set counts without its flag below.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // No search along PATH is made, so args[0] has to be a path to the program.
  const int failed = ::posix_spawn(&pid, args[0], &files, &attributes,
                                   args.data(), env.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  if (closedOutput) {
    // Nobody reads: the program's first write fails with EPIPE.
    ::close(ends[0]);
    ::close(ends[1]);
  }
  // posix_spawn returns the error number rather than setting errno. The run then counts as ended
  // with m_raw still -1, so ExitCode gives -1.
  if (failed != 0) {
    error = std::strerror(failed);
    m_ended = true;
    return false;
  }
  m_pid = pid;
  return true;
}

bool ProgramRun::Running() {
  // Once reaped, the process id may be given to another process, so it is not asked about again.
  if (m_pid <= 0 || m_ended)
    return false;
  int raw = 0;
  // WNOHANG returns 0 while the program runs, which leaves m_ended as it is.
  const pid_t done = ::waitpid(m_pid, &raw, WNOHANG);
  if (done == m_pid) {
    m_ended = true;
    m_raw = raw;
  } else if (done < 0 && errno == ECHILD) {
    m_ended = true; // reaped by someone else: how it ended is not known
  }
  return !m_ended;
}

bool ProgramRun::WaitEnded(std::chrono::milliseconds timeout) {
  return WaitUntil([this] { return !Running(); }, timeout);
}

void ProgramRun::Signal(int signal) {
  // A child that is not yet reaped keeps its process id, so after this check the signal cannot
  // reach a stranger.
  if (Running())
    ::kill(m_pid, signal);
}

void ProgramRun::Kill() {
  if (!Running())
    return;
  ::kill(m_pid, SIGKILL);
  EXPECT_TRUE(WaitEnded(10s)) << m_description << " outlived SIGKILL";
}

bool ProgramRun::Exited() const {
  // Says false until Running or a wait has seen the end. A normal exit with status 3 then gives
  // ExitCode 3; death by SIGKILL gives -1.
  return m_ended && m_raw != -1 && WIFEXITED(m_raw);
}

int ProgramRun::ExitCode() const {
  return Exited() ? WEXITSTATUS(m_raw) : -1;
}

std::string ProgramRun::Out() const {
  return ReadBytes(m_outPath);
}

std::string ProgramRun::Err() const {
  return ReadBytes(m_errPath);
}

Finished ProgramRun::Result() {
  if (!WaitEnded(kProgramTimeout)) {
    ADD_FAILURE() << m_description << " did not end";
    Kill();
  }
  // Read only after the end, so everything the program itself wrote is in the files.
  return {ExitCode(), Out(), Err()};
}

void DemoProgramTest::SetUp() {
  std::string error;
  const auto installation =
      WriteDemoInstallation(KELT_DEMO_PROGRAM, dir / "demo", error);
  ASSERT_FALSE(installation.empty()) << error;
  // PATH comes from the stand-in set-up, which puts the same stand-ins
  // first and may take some off.
  for (const auto& [name, value] : installation)
    if (name != "PATH")
      m_installation.emplace_back(name, value);
  static std::atomic<int> fixtures{0};
  // The process id keeps test programs running side by side apart, the counter the fixtures within
  // one: the second fixture of process 4711 ends its mark in "4711-2".
  m_mark = std::string(kMarkVariable) + "=" + std::to_string(::getpid()) + "-" +
           std::to_string(++fixtures);
}

std::string DemoProgramTest::Installation(const std::string& name) const {
  for (const auto& [key, value] : m_installation)
    if (key == name)
      return value;
  return {};
}

ProgramRun& DemoProgramTest::StartProgram(const ProgramStart& start) {
  std::vector<std::string> argv = {KELT_PROGRAM};
  argv.insert(argv.end(), start.arguments.begin(), start.arguments.end());
  std::string description;
  for (const std::string& word : argv)
    description += (description.empty() ? "" : " ") + ShellQuote(word);

  // The test's environment as it is now (stand-ins on PATH, their
  // settings), the installation's, the display asked for, the run's own.
  std::vector<std::pair<std::string, std::string>> settings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Split at the first equals sign, so "A=b=c" is A with the value "b=c".
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos)
      settings.emplace_back(text.substr(0, equals), text.substr(equals + 1));
  }
  // Replaces a value already there, so the order of the calls below decides which layer wins.
  auto set = [&settings](const std::string& name, const std::string& value) {
    auto it = std::find_if(settings.begin(), settings.end(),
                           [&name](const auto& s) { return s.first == name; });
    if (it != settings.end())
      it->second = value;
    else
      settings.emplace_back(name, value);
  };
  auto unset = [&settings](const std::string& name) {
    settings.erase(
        std::remove_if(settings.begin(), settings.end(),
                       [&name](const auto& s) { return s.first == name; }),
        settings.end());
  };
  for (const auto& [name, value] : m_installation)
    set(name, value);
  // Removed after the installation's settings and before the run's own, so a run has a display
  // only if it asks for one, while start.environment can still bring QT_QPA_PLATFORM back, as
  // ProgramTest::Start does.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    unset(name);
  if (!start.display.empty())
    set("DISPLAY", start.display);
  for (const auto& [name, value] : start.environment)
    set(name, value);
  std::vector<std::string> environment;
  for (const auto& [name, value] : settings)
    environment.push_back(name + "=" + value);
  environment.push_back(m_mark);

  const std::string number = std::to_string(m_runs.size() + 1);
  // The run is stored before it is spawned, so a failed start still has one to return. The
  // unique_ptr keeps the reference valid when more runs are added. The first run writes out1.txt
  // and err1.txt.
  m_runs.push_back(std::make_unique<ProgramRun>(
      description, m_outputs / ("out" + number + ".txt"),
      m_outputs / ("err" + number + ".txt")));
  ProgramRun& run = *m_runs.back();
  std::string error;
  EXPECT_TRUE(
      run.Spawn(argv, environment, dir.Path(), start.closedOutput, error))
      << description << ": " << error;
  return run;
}

void DemoProgramTest::EndRuns() {
  if (m_ended)
    return;
  // Set at once, so the call from TearDown does nothing after a test has called this itself.
  m_ended = true;
  // The output has to be shown before the runs are cleared, as it is read through them. Running is
  // asked first because Exited depends on what it records.
  if (HasFailure()) {
    for (const auto& run : m_runs) {
      const std::string state =
          run->Running()  ? "running"
          : run->Exited() ? "exit status " + std::to_string(run->ExitCode())
                          : "ended by a signal";
      std::cerr << "--- " << run->Description() << " (" << state << ")"
                << "\n--- its output:\n"
                << Tail(run->Out()) << "\n--- its errors:\n"
                << Tail(run->Err()) << "\n";
    }
  }
  m_runs.clear(); // one still running fails the test
  // The mark is empty when SetUp stopped before making it; then no program was started with one.
  if (m_mark.empty())
    return;
  // Helpers may need a moment to notice that the program is gone, so they are given kLeftoverGrace
  // before they count as left over.
  if (WaitUntil([this] { return MarkedProcesses(m_mark).empty(); },
                kLeftoverGrace))
    return;
  for (const auto& [pid, command] : MarkedProcesses(m_mark)) {
    ADD_FAILURE() << "a process of the program was left running: " << pid << " "
                  << command;
    ::kill(pid, SIGKILL);
    // Ours to reap where the test adopted it.
    EXPECT_TRUE(WaitUntil(
        [pid = pid] {
          ::waitpid(pid, nullptr, WNOHANG);
          // waitpid simply fails for a process that is not this test's child, so ProcessRuns
          // decides whether it has gone.
          return !ProcessRuns(pid);
        },
        10s))
        << pid << " outlived SIGKILL";
  }
}

void DemoProgramTest::TearDown() {
  EndRuns();
}

} // namespace kelt::test
