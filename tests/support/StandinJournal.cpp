// Stand-in journal reader and environment.
#include "StandinJournal.h"

#include "standin/JournalFormat.h"
#include "tests/support/Environment.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace kelt::test {

std::string StandinRun::KeyText() const {
  std::string text;
  for (const std::string& key : keys) {
    text += key;
  }
  return text;
}

std::vector<StandinRun> ReadStandinJournal(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<StandinRun> runs;
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof()) {
      break; // a record still being written has no line feed yet
    }
    // A record holds pid, event, tool and time in nanoseconds, then fields of the event's own; a
    // line with fewer than four is skipped.
    const auto fields = standin::SplitRecord(line);
    if (fields.size() < 4) {
      continue;
    }
    const std::int64_t pid = std::stoll(fields[0]);
    const std::string& event = fields[1];
    const long long ns = std::stoll(fields[3]);
    // Searches from the newest run back and passes over ended ones, so when the system reuses a
    // pid, events go to the latest run with it. The iterator is not used after runs grows: the
    // start branch leaves with continue.
    auto run = std::find_if(runs.rbegin(), runs.rend(), [pid](const auto& r) {
      return r.pid == pid && !r.ended;
    });
    if (event == "start" || event == "child") {
      // A forked child is a process of the tool of its own: it ends (or is
      // left running) on its own.
      StandinRun fresh;
      fresh.pid = pid;
      fresh.tool = fields[2];
      fresh.startNs = ns;
      fresh.forkedChild = event == "child";
      // Fields "412", "start", "simora", "9000", "/tmp/t", "-c", "a.do" give the cwd "/tmp/t" and
      // the args "-c" and "a.do"; with five fields args is empty.
      if (fields.size() > 4) {
        fresh.cwd = fields[4];
        fresh.args.assign(fields.begin() + 5, fields.end());
      }
      runs.push_back(fresh);
      continue;
    }
    if (run == runs.rend()) {
      continue;
    }
    if (event == "stubborn") {
      run->stubborn = true;
    } else if (event == "ready") {
      run->ready = true;
      run->readyNs = ns;
    } else if (event == "size" && fields.size() > 4) {
      run->size = fields[4];
    } else if (event == "closed") {
      run->closed = true;
      run->closedNs = ns;
    } else if (event == "key" && fields.size() > 4) {
      run->keys.push_back(fields[4]);
    } else if (event == "end") {
      run->ended = true;
      run->endNs = ns;
      run->exitCode = fields.size() > 4 ? std::stoi(fields[4]) : 0;
    }
  }
  return runs;
}

std::vector<StandinRun> RunsOf(const std::vector<StandinRun>& runs,
                               const std::string& tool) {
  std::vector<StandinRun> out;
  std::copy_if(runs.begin(), runs.end(), std::back_inserter(out),
               [&tool](const StandinRun& r) { return r.tool == tool; });
  return out;
}

JournalCondition ToolReady(const std::string& tool, std::size_t count) {
  return [tool, count](const std::vector<StandinRun>& runs) {
    // The count starts at 1: 2 looks at mine[1], and 0 never holds. ready stays set after the end,
    // so a run that has already finished satisfies this too.
    const std::vector<StandinRun> mine = RunsOf(runs, tool);
    return count > 0 && mine.size() >= count && mine[count - 1].ready;
  };
}

JournalCondition ToolEnded(const std::string& tool) {
  return [tool](const std::vector<StandinRun>& runs) {
    const std::vector<StandinRun> mine = RunsOf(runs, tool);
    // Only the newest run decides, so the condition turns false again when the tool is started
    // once more.
    return !mine.empty() && mine.back().ended;
  };
}

bool StandinEnvironment::WaitFor(const JournalCondition& condition,
                                 std::chrono::milliseconds timeout) const {
  return WaitUntil([&] { return condition(Runs()); }, timeout, m_journal);
}

std::string StandinBinDir() {
  return KELT_STANDIN_BIN;
}

// Reads on until read gives 0, since one call may return only part of the text. An interrupted
// read is repeated; another error drops what was collected. The descriptor stays open for the
// caller to close.
std::optional<std::string> ReadOpenFile(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0)
      return text;
    if (n < 0 && errno != EINTR)
      return std::nullopt;
    if (n > 0)
      text.append(buffer, static_cast<std::size_t>(n));
  }
}

bool ProcessRuns(std::int64_t pid) {
  // Read with plain system calls: a file stream throws when the process
  // ends between opening its stat and reading it.
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const std::optional<std::string> read = ReadOpenFile(fd);
  ::close(fd);
  if (!read)
    return false;
  const std::string& stat = *read;
  // The program name stands in parentheses and may itself hold spaces or ")", so the last ")"
  // counts: in "412 (a) b) Z 1" it is at index 9 and the state "Z" at 11.
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() &&
         stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

StandinEnvironment::StandinEnvironment(const std::string& journalDirectory)
    : m_journal(journalDirectory + "/standin-journal.txt") {
  // Keeps only the first value seen for a name, so a later call cannot replace the test's original
  // value with one set here.
  auto remember = [this](const std::string& name) {
    if (m_saved.count(name) ||
        std::find(m_unset.begin(), m_unset.end(), name) != m_unset.end()) {
      return;
    }
    if (const char* old = std::getenv(name.c_str())) {
      m_saved[name] = old;
    } else {
      m_unset.push_back(name);
    }
  };
  // The names are collected first because unsetting a variable changes the array that the loop
  // walks.
  std::vector<std::string> stale;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (text.rfind("KELT_STANDIN_", 0) == 0) {
      stale.push_back(text.substr(0, text.find('=')));
    }
  }
  for (const std::string& name : stale) {
    remember(name);
    kelt::test::UnsetEnvironment(name.c_str());
  }
  remember("PATH");
  const char* path = std::getenv("PATH");
  // No colon is added for an empty PATH, because an empty element would mean the current
  // directory.
  const std::string newPath =
      StandinBinDir() + (path && *path ? std::string(":") + path : "");
  kelt::test::SetEnvironment("PATH", newPath.c_str());
  remember(standin::kJournalVariable);
  kelt::test::SetEnvironment(standin::kJournalVariable, m_journal.c_str());
}

void StandinEnvironment::Hide(const std::string& tool) {
  namespace fs = std::filesystem;
  const fs::path bin =
      fs::path(m_journal).parent_path() / ("standins-without-" + tool);
  fs::create_directories(bin);
  // Links that exist already are passed over, since create_symlink throws on them when the same
  // tool is hidden twice.
  for (const auto& entry : fs::directory_iterator(StandinBinDir()))
    if (entry.path().filename() != tool &&
        !fs::exists(bin / entry.path().filename()))
      fs::create_symlink(entry.path(), bin / entry.path().filename());
  std::string path = std::getenv("PATH");
  const std::string standins = StandinBinDir();
  for (std::size_t at = path.find(standins); at != std::string::npos;
       at = path.find(standins, at + bin.string().size()))
    path.replace(at, standins.size(), bin.string());
  kelt::test::SetEnvironment("PATH", path.c_str());
}

StandinEnvironment::~StandinEnvironment() {
  // Runs while the journal can still be read. EXPECT_EQ does not leave the destructor, so the
  // variables are restored even when a leftover fails the test.
  const int leftover = KillRunning();
  EXPECT_EQ(leftover, 0) << "stand-in tools were left running";
  for (const auto& [name, value] : m_saved) {
    kelt::test::SetEnvironment(name.c_str(), value.c_str());
  }
  for (const std::string& name : m_unset) {
    kelt::test::UnsetEnvironment(name.c_str());
  }
  // Removes what Set added, which is not in m_saved. Each removal restarts the walk, and it ends
  // because every restart has one variable fewer.
  for (char** entry = environ; *entry;) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (name.rfind("KELT_STANDIN_", 0) == 0 && !m_saved.count(name)) {
      kelt::test::UnsetEnvironment(name.c_str());
      entry = environ; // the array changed
    } else {
      ++entry;
    }
  }
}

void StandinEnvironment::Set(const std::string& tool,
                             const std::string& setting,
                             const std::string& value) {
  std::string part;
  // The tool "runTsim.bat" becomes "RUNTSIM_BAT"; an empty tool leaves out its part and the
  // underscore after it. The unsigned type matters, as isalnum and toupper are undefined for
  // negative values.
  for (unsigned char c : tool) {
    part += static_cast<char>(std::isalnum(c) ? std::toupper(c) : '_');
  }
  const std::string name =
      "KELT_STANDIN_" + (part.empty() ? "" : part + "_") + setting;
  kelt::test::SetEnvironment(name.c_str(), value.c_str());
}

int StandinEnvironment::KillRunning() {
  int killed = 0;
  for (const StandinRun& run : Runs()) {
    // A run without an "end" record may be gone all the same, since SIGKILL leaves a tool no
    // chance to write one. Asking for the process keeps the destructor from counting tools that an
    // earlier call has killed.
    if (run.ended || !ProcessRuns(run.pid)) {
      continue;
    }
    ::kill(static_cast<pid_t>(run.pid), SIGKILL);
    ++killed;
    // Gone, or a zombie its parent has still to reap.
    const std::int64_t pid = run.pid;
    // kill only sends the signal, so this waits up to five seconds for the process to go before
    // the next run is looked at.
    EXPECT_TRUE(
        WaitUntil([pid] { return !ProcessRuns(pid); }, std::chrono::seconds(5)))
        << run.tool << " " << pid << " outlived SIGKILL";
  }
  return killed;
}

} // namespace kelt::test
