// kelt-observe OUTFILE PROGRAM [ARG...]
//
// Runs PROGRAM with its arguments, observes it and everything it starts at
// their file calls, writes the files they read, wrote, ran and looked for
// in vain to OUTFILE as an access list, and ends as PROGRAM ended: with its
// exit status, or by the signal that killed it. Where tracing is not
// possible the program runs untraced and OUTFILE says why.
//
// Every process of the run is traced (ptrace follows each fork and exec,
// so none is left behind or left stopped), but only a process under the
// seccomp filter stops at its file calls. A dynamic PROGRAM runs without
// the filter, with the preload library beside kelt-observe
// (libkelt-observe-preload.so), which records its calls inside the process
// into a shared log and sees a program it starts: a dynamic one gets the
// library again, a static one is started as
//   kelt-observe --exec-traced PATH ARG...
// which puts the filter on and runs it, so from there on the tracer sees
// the calls. A static PROGRAM is filtered from the start.
// KELT_OBSERVE_PRELOAD=0 traces every program at its calls.
//
// The library sees the C library's calls only: a dynamic program that
// makes file calls as raw system calls escapes it, as do the names the C
// library looks up inside its own routines (locale data, glob, scandir,
// nftw, realpath) and the loader's search for shared libraries (what it
// loaded is listed).
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Child.h"
#include "LaunchPlan.h"
#include "OutputFile.h"
#include "Paths.h"
#include "PreloadLog.h"
#include "Tracer.h"
#include "core/AccessList.h"
#include "observe/preload/AccessLog.h"

namespace {

using namespace kelt;
using namespace kelt::observe;

// EXITKILL: when the observer ends, for whatever reason, every process it
// still traces is killed. None can be set free instead: the file-call
// filter stays on a process for life, and without a tracer its RET_TRACE
// fails every later file call with ENOSYS.
constexpr long kOptions = PTRACE_O_TRACESECCOMP | PTRACE_O_TRACEFORK |
                          PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE |
                          PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL;

std::string ReadAll(int fd) {
  std::string text;
  char chunk[512];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return text;
    text.append(chunk, static_cast<std::size_t>(n));
  }
}

std::string WorkingDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
}

std::string OwnPath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n))
               : std::string();
}

// The library beside this program, when it is there and not turned off.
std::string PreloadLibrary(const std::string& self) {
  const char* off = std::getenv("KELT_OBSERVE_PRELOAD");
  if (self.empty() || (off != nullptr && std::strcmp(off, "0") == 0))
    return {};
  const std::string library =
      self.substr(0, self.rfind('/')) + "/libkelt-observe-preload.so";
  return access(library.c_str(), R_OK) == 0 ? library : std::string();
}

// What the tool's environment gets to load the library and find the log.
std::vector<std::string> PreloadEnvironment(const std::string& library,
                                            const std::string& log) {
  const char* preload = std::getenv("LD_PRELOAD");
  return {"LD_PRELOAD=" + library +
              (preload != nullptr && *preload != '\0'
                   ? ":" + std::string(preload)
                   : std::string()),
          std::string(KELT_LOG_VARIABLE) + "=" + log};
}

int WaitUntraced(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Ends the observer as the tool ended.
[[noreturn]] void EndAs(int status) {
  if (!WIFSIGNALED(status))
    std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
  const int signal = WTERMSIG(status);
  // The tool has dumped its core already, if it did.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  std::_Exit(128 + signal); // a signal whose default does not end a process
}

} // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--exec-traced") == 0)
    RunFiltered(argv[2], argv + 3);
  if (argc < 3) {
    std::fputs("usage: kelt-observe OUTFILE PROGRAM [ARG...]\n", stderr);
    return 2;
  }
  const std::string outFile = argv[1];

  // The whole session gets these (a Ctrl+C, a closed terminal, KELT
  // stopping the step): the tool decides what they mean, and the observer
  // stays to write what it saw and to end as the tool ends.
  struct sigaction session[std::size(kSessionSignals)];
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (std::size_t i = 0; i < std::size(kSessionSignals); ++i)
    sigaction(kSessionSignals[i], &ignore, &session[i]);

  int request[2];
  int answer[2];
  if (pipe2(request, O_CLOEXEC) < 0 || pipe2(answer, O_CLOEXEC) < 0) {
    std::fprintf(stderr, "kelt-observe: pipe: %s\n", std::strerror(errno));
    return 127;
  }
  const std::string cwd = WorkingDirectory();
  const std::string self = OwnPath();
  // The child runs as the observer until its exec.
  const std::string ownName =
      self.empty() ? "kelt-observe" : std::string(BaseName(self));
  // The entries a preloaded program's children get back if it clears them.
  std::vector<std::string> kept;
#if defined(__SANITIZE_ADDRESS__)
  // The leak checker of a sanitizer build stops the world with ptrace,
  // which a traced program cannot do: what such a build traces (its own
  // stand-in tools) runs without it. Their run-time need not be first of
  // the libraries when the preload library is.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string options =
      (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") +
      "detect_leaks=0:verify_asan_link_order=0";
  setenv("ASAN_OPTIONS", options.c_str(), 1);
  kept.push_back("ASAN_OPTIONS=" + options);
#endif

  const std::string library = PreloadLibrary(self);
  LaunchPlan plan;
  if (!library.empty())
    plan = PlanLaunch(argv[2], ownName, cwd);
  PreloadLog log;
  std::vector<std::string> environment;
  if (plan.preload) {
    if (log.Create(outFile, library, self, kept).empty())
      environment = PreloadEnvironment(library, log.Name());
    else
      plan.preload = false;
  }
  std::vector<char*> environmentList;
  for (std::string& e : environment)
    environmentList.push_back(e.data());
  environmentList.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    std::fprintf(stderr, "kelt-observe: fork: %s\n", std::strerror(errno));
    return 127;
  }
  if (pid == 0) {
    close(request[0]);
    close(answer[1]);
    RunChild({argv + 2, request[1], answer[0], session, plan.preload,
              plan.preload ? plan.program.c_str() : nullptr,
              environmentList.data()});
  }
  close(request[1]);
  close(answer[0]);

  char first = 0;
  while (read(request[0], &first, 1) < 0 && errno == EINTR) {
  }
  std::string why;
  bool traced = false;
  if (first == 'S') {
    if (ptrace(PTRACE_SEIZE, pid, nullptr, reinterpret_cast<void*>(kOptions)) ==
        0) {
      traced = true;
    } else {
      why = std::string("ptrace: ") + std::strerror(errno);
    }
    const char reply = traced ? 'T' : 'U';
    while (write(answer[1], &reply, 1) < 0 && errno == EINTR) {
    }
  }
  close(answer[1]);

  AccessList list;
  int status = 0;
  AccessSet seen;
  // The accesses' keys, in `seen` and the log (which stays mapped until
  // they are written).
  std::vector<std::string_view> keys;
  if (traced) {
    Tracer tracer(pid, Process{ownName, cwd, true, {}});
    status = tracer.Run();
    seen = tracer.Accesses();
    if (plan.preload) {
      for (const FileAccess& a : plan.lookups)
        seen.Add(a.kind, a.program, a.path);
      // A program that escaped: `why` says which, and the run is not
      // observed.
      log.AppendKeys(keys, why);
    }
    seen.AppendKeys(keys);
    SortKeys(keys);
  } else {
    status = WaitUntraced(pid);
  }
  // After the child's end: what it reported before its exec, if anything.
  const std::string report = ReadAll(request[0]);
  if (first == 'U')
    why = report;
  else if (!report.empty() && report.front() == 'U')
    why = report.substr(1);
  if (!why.empty() || (first != 'S')) {
    list.observed = false;
    list.why = why.empty() ? "not observed" : why;
    keys.clear();
  }

  std::string text = EncodeAccessList(list);
  AppendLines(text, keys);
  log.Close();
  const std::string error = WriteAtomically(outFile, text);
  if (!error.empty())
    std::fprintf(stderr, "kelt-observe: %s\n", error.c_str());
  EndAs(status);
}
