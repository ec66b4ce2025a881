// The fixture of the end-to-end runs without windows: the demo
// installation with its environment, the stand-ins first on PATH, and the
// real program started with --run and no display at all, its standard
// output and error kept in files.
#pragma once

#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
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
    const std::string script = dir / "demo-env.sh";
    const std::string command = std::string(KELT_DEMO_PROGRAM) + " '" +
                                (dir / "demo") + "' > '" + script + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // "export NAME='value'" lines; PATH comes from the stand-in set-up.
    std::istringstream lines(ReadAll(script));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t eq = line.find("='");
      if (line.rfind("export ", 0) != 0 || eq == std::string::npos ||
          line.substr(7, eq - 7) == "PATH")
        continue;
      const std::string name = line.substr(7, eq - 7);
      const std::string value =
          line.substr(eq + 2, line.find('\'', eq + 2) - eq - 2);
      const char* old = std::getenv(name.c_str());
      m_saved.emplace_back(name, old ? old : "");
      setenv(name.c_str(), value.c_str(), 1);
    }
    standins = std::make_unique<StandinEnvironment>(dir.Path());
    project = dir / "demo/projects/demo";
    // The timing batch is looked for in the suite's directories.
    std::filesystem::create_symlink(StandinBinDir() + "/runTsim.bat",
                                    std::string(std::getenv("SDIR")) +
                                        "/runTsim.bat");
  }
  void TearDown() override {
    standins.reset();
    for (const auto& [name, value] : m_saved)
      setenv(name.c_str(), value.c_str(), 1);
  }

  // Starts the program with the arguments, without any display; stdout and
  // stderr go to files of the test directory.
  pid_t Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {KELT_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      ::unsetenv("QT_QPA_PLATFORM");
      const int out =
          ::open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err =
          ::open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
    return pid;
  }
  Finished Wait(pid_t pid) {
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    Finished done;
    done.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    done.out = ReadAll(dir / "out.txt");
    done.err = ReadAll(dir / "err.txt");
    return done;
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
  std::unique_ptr<StandinEnvironment> standins;
  std::string project;

private:
  std::vector<std::pair<std::string, std::string>> m_saved;
};

} // namespace kelt::test
