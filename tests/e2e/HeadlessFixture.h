// The fixture of the end-to-end runs without windows: the demo
// installation with its environment, the stand-ins first on PATH, and the
// real program started with --run and no display at all, its standard
// output and error kept in files.
#pragma once

#include "record/RunRecord.h"
#include "tests/support/Shell.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kelt::test {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct Finished {
  int status = -1; // exit status, -1 when it did not exit normally
  std::string out;
  std::string err;
};

// The demo installation with its environment, the stand-ins first on PATH.
class HeadlessE2E : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    const auto installation =
        WriteDemoInstallation(KELT_DEMO_PROGRAM, dir / "demo", error);
    ASSERT_FALSE(installation.empty()) << error;
    // PATH comes from the stand-in set-up.
    for (const auto& [name, value] : installation) {
      if (name == "PATH")
        continue;
      const char* old = std::getenv(name.c_str());
      m_saved.emplace_back(name, old ? old : "");
      setenv(name.c_str(), value.c_str(), 1);
    }
    standins = std::make_unique<StandinEnvironment>(dir.Path());
    project = dir / "demo/projects/demo";
    // The demo has the timing batch in its suite directory, where it is
    // looked for.
  }
  void TearDown() override {
    standins.reset();
    for (const auto& [name, value] : m_saved)
      setenv(name.c_str(), value.c_str(), 1);
  }

  // Starts the program with the arguments, without any display (or with
  // DISPLAY naming `display`, when given); stdout and stderr go to files of
  // the test directory (with closedOutput, stdout is a pipe nobody reads:
  // its reader is gone before the program writes).
  pid_t Start(const std::vector<std::string>& arguments,
              bool closedOutput = false, const std::string& tag = "",
              const std::string& display = {}) {
    std::vector<std::string> words = {KELT_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    int ends[2] = {-1, -1};
    if (closedOutput && ::pipe(ends) != 0)
      return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      ::unsetenv("QT_QPA_PLATFORM");
      if (!display.empty())
        ::setenv("DISPLAY", display.c_str(), 1);
      // As nohup does: an ignored signal stays ignored across exec.
      for (const int signal : ignoredInProgram)
        ::signal(signal, SIG_IGN);
      if (closedOutput) {
        // Nobody reads: the write end's first write fails with EPIPE.
        ::close(ends[0]);
      }
      const int out = closedOutput
                          ? ends[1]
                          : ::open((dir / ("out" + tag + ".txt")).c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open((dir / ("err" + tag + ".txt")).c_str(),
                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (::chdir(dir.Path().c_str()) != 0)
        ::_exit(127);
      std::vector<char*> argv;
      for (std::string& w : words)
        argv.push_back(w.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    if (closedOutput) {
      ::close(ends[0]);
      ::close(ends[1]);
    }
    return pid;
  }
  Finished Wait(pid_t pid, const std::string& tag = "") {
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    Finished done;
    done.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    done.out = ReadAll(dir / ("out" + tag + ".txt"));
    done.err = ReadAll(dir / ("err" + tag + ".txt"));
    return done;
  }
  // The runs in the project's run record, newest first.
  std::vector<flow::RunRow> RecordedRuns() {
    flow::RunRecord record;
    EXPECT_TRUE(record.Open(project + "/" + flow::kRunRecordFileName))
        << record.Error();
    return record.Runs(std::nullopt, "", 100);
  }
  // Waits until the record's runs satisfy the condition, looking again
  // whenever something in the project changes (inotify), for 20 s at most.
  bool WaitForRecorded(
      const std::function<bool(const std::vector<flow::RunRow>&)>& holds) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(watch, project.c_str(),
                        IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool held = holds(RecordedRuns());
    while (!held && std::chrono::steady_clock::now() < deadline) {
      pollfd event{watch, POLLIN, 0};
      if (::poll(&event, 1, 1000) > 0) {
        char buffer[4096];
        [[maybe_unused]] const ssize_t n = ::read(watch, buffer, sizeof buffer);
      }
      held = holds(RecordedRuns());
    }
    ::close(watch);
    return held;
  }
  // Waits for the stubborn netlister and its two children.
  bool StubbornUp() {
    return standins->WaitFor([](const std::vector<StandinRun>& runs) {
      int children = 0;
      bool parent = false;
      for (const StandinRun& run : runs) {
        children += run.forkedChild ? 1 : 0;
        parent = parent || run.stubborn;
      }
      return parent && children == 2;
    });
  }
  Finished Run(const std::vector<std::string>& arguments) {
    return Wait(Start(arguments));
  }
  void SetIni(const std::string& key, const std::string& value) {
    // KELT.INI's lines end in CR LF; a new key goes at the end of the one
    // section.
    std::string text = ReadAll(project + "/KELT.INI");
    const std::string line = key + "=";
    const std::size_t at = text.find(line);
    if (at != std::string::npos) {
      const std::size_t end = text.find("\r\n", at);
      text.replace(at, end == std::string::npos ? std::string::npos : end - at,
                   line + value);
    } else {
      if (!text.empty() && text.back() != '\n')
        text += "\r\n";
      text += line + value + "\r\n";
    }
    std::ofstream(project + "/KELT.INI", std::ios::binary) << text;
  }
  // What timing simulation of the demo's COUNTER.1 needs from the earlier
  // steps: the timing data and the functional netlist's mark.
  void TimingReady() {
    std::ofstream(project + "/qdlba.qdl") << "timing\r\n";
    std::ofstream(project + "/COUNTER.QZB") << "translation\r\n";
    SetIni("FUNCSIM", "SNL:COUNTER");
  }

  TempDir dir;
  // Signals the started program finds ignored (by nohup, say).
  std::vector<int> ignoredInProgram;
  std::unique_ptr<StandinEnvironment> standins;
  std::string project;

private:
  std::vector<std::pair<std::string, std::string>> m_saved;
};

} // namespace kelt::test
