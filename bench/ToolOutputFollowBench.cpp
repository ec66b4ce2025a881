// The Tool Output window following a log that grows by 10 MB/s, beside
// `tail -f` of the same file in the same run. A writer process appends
// 80-byte lines at that rate and notes, ten times a second, a marker line's
// number and the moment it was written. Reported for both followers: the
// share of one core they used, and how long after a marker was written the
// view (or tail's output) had reached it.
//
//   kelt_tool_output_follow_bench [seconds] [MB/s]
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "core/ToolWatch.h"
#include "flow/TOUT01F.h"

#include <QApplication>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kLineBytes = 80;

long long Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) /
             1e6;
}

// Clock ticks of a process (user + system) from /proc.
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)),
                   std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos)
    return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long long utime = 0;
  long long stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14)
      utime = std::stoll(field);
    if (i == 15) {
      stime = std::stoll(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The line of a number: fixed width, one in a thousand a warning.
std::string Line(long long number) {
  char text[2 * kLineBytes];
  if (number % 1000 == 0)
    std::snprintf(text, sizeof text,
                  "Warning: line %010lld of the stand-in "
                  "tool has something to say about net N%lld",
                  number, number % 97);
  else
    std::snprintf(text, sizeof text,
                  "%010lld tool output: placing cell C%lld "
                  "at row %lld column %lld",
                  number, number % 9973, number % 61, number % 89);
  std::string line(text);
  line.resize(kLineBytes - 2, ' ');
  return line + "\r\n";
}

// Appends lines at the rate for the time; every tenth of a second a marker
// line "MARK <time>" whose number and time go to the marks file.
[[noreturn]] void Writer(const std::string& log, const std::string& marks,
                         double seconds, double megabytesPerSecond) {
  const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
  std::FILE* notes = std::fopen(marks.c_str(), "w");
  const long long start = Now();
  const long long end = start + static_cast<long long>(seconds * 1e9);
  const double bytesPerNs = megabytesPerSecond * 1e6 / 1e9;
  long long written = 0;
  long long number = 0;
  long long nextMark = start + 100000000LL;
  std::string chunk;
  while (Now() < end) {
    const long long due =
        static_cast<long long>(static_cast<double>(Now() - start) * bytesPerNs);
    chunk.clear();
    while (written + static_cast<long long>(chunk.size()) < due) {
      ++number;
      if (Now() >= nextMark) {
        const long long at = Now();
        char mark[2 * kLineBytes];
        std::snprintf(mark, sizeof mark, "MARK %lld", at);
        std::string line(mark);
        line.resize(kLineBytes - 2, ' ');
        chunk += line + "\r\n";
        std::fprintf(notes, "%lld %lld\n", number, at);
        nextMark += 100000000LL;
      } else {
        chunk += Line(number);
      }
    }
    if (!chunk.empty()) {
      [[maybe_unused]] const ssize_t n =
          ::write(fd, chunk.data(), chunk.size());
      written += static_cast<long long>(chunk.size());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::fclose(notes);
  ::_exit(0);
}

// Reads tail's output and notes, for every marker, when it came out.
[[noreturn]] void TailReader(int input, const std::string& seen) {
  std::FILE* notes = std::fopen(seen.c_str(), "w");
  std::string buffer;
  char block[1 << 16];
  ssize_t n = 0;
  while ((n = ::read(input, block, sizeof block)) > 0) {
    buffer.append(block, static_cast<std::size_t>(n));
    std::size_t at = 0;
    while ((at = buffer.find("MARK ", at)) != std::string::npos) {
      const std::size_t end = buffer.find('\n', at);
      if (end == std::string::npos)
        break;
      std::fprintf(notes, "%lld %lld\n", std::atoll(buffer.c_str() + at + 5),
                   Now());
      at = end;
    }
    const std::size_t keep = buffer.rfind('\n');
    buffer.erase(0, keep == std::string::npos ? 0 : keep + 1);
  }
  std::fclose(notes);
  ::_exit(0);
}

struct Latency {
  double median = 0;
  double worst = 0;
  std::size_t count = 0;
};

Latency Summarise(std::vector<double> ms) {
  Latency l;
  if (ms.empty())
    return l;
  std::sort(ms.begin(), ms.end());
  l.median = ms[ms.size() / 2];
  l.worst = ms.back();
  l.count = ms.size();
  return l;
}

} // namespace

int main(int argc, char* argv[]) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const double rate = argc > 2 ? std::atof(argv[2]) : 10.0;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

  const std::string dir = std::filesystem::temp_directory_path() /
                          ("kelt-follow-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string log = dir + "/tool.log";
  const std::string marks = dir + "/marks.txt";
  const std::string tailSeen = dir + "/tail.txt";
  std::ofstream(log).close();

  // tail -f of the same file, its output read by a reader process.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0)
    return 1;
  const pid_t tail = ::fork();
  if (tail == 0) {
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::execlp("tail", "tail", "-f", "-n", "+1", log.c_str(),
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const pid_t reader = ::fork();
  if (reader == 0) {
    ::close(pipeFds[1]);
    TailReader(pipeFds[0], tailSeen);
  }
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);

  QApplication app(argc, argv);
  kelt::flow::ToolOutput output;
  kelt::SetToolWatcher(&output);
  kelt::flow::TOUT01F window(output);
  window.show();

  // Every update of the view: when it happened and how far it had got.
  std::vector<std::pair<long long, long long>> updates;
  QObject::connect(&output, &kelt::flow::ToolOutput::Changed, [&] {
    updates.emplace_back(Now(), output.Model().LineCount());
  });

  double windowCpu = 0;
  {
    // The window follows the tool as the launcher tells it of one.
    const kelt::WatchedTool tool{1, "bench-tool > tool.log", log,
                                 kelt::ChartStep::None};
    output.ToolStarted(tool);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const double tailBefore = ProcessCpuSeconds(tail);
    const pid_t writer = ::fork();
    if (writer == 0)
      Writer(log, marks, seconds, rate);
    const long long start = Now();
    QTimer::singleShot(static_cast<int>(seconds * 1000) + 500, &app,
                       &QCoreApplication::quit);
    app.exec();
    const double wall = static_cast<double>(Now() - start) / 1e9;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    windowCpu = (CpuSeconds(after) - CpuSeconds(before)) / wall * 100;
    const double tailCpu = (ProcessCpuSeconds(tail) - tailBefore) / wall * 100;
    ::waitpid(writer, nullptr, 0);
    ::kill(tail, SIGTERM);
    ::waitpid(tail, nullptr, 0);
    ::waitpid(reader, nullptr, 0);

    // Latency of the window: from a marker's writing to the first update
    // that had reached its line.
    std::vector<double> windowMs;
    std::vector<double> tailMs;
    std::ifstream markIn(marks);
    long long line = 0;
    long long at = 0;
    while (markIn >> line >> at) {
      const auto reached =
          std::find_if(updates.begin(), updates.end(),
                       [&](const auto& u) { return u.second >= line; });
      if (reached != updates.end())
        windowMs.push_back(static_cast<double>(reached->first - at) / 1e6);
    }
    std::ifstream tailIn(tailSeen);
    long long written = 0;
    long long seen = 0;
    while (tailIn >> written >> seen)
      tailMs.push_back(static_cast<double>(seen - written) / 1e6);

    const auto size = std::filesystem::file_size(log);
    const Latency w = Summarise(windowMs);
    const Latency t = Summarise(tailMs);
    std::printf("log grew %.1f MB in %.1f s (%.1f MB/s)\n",
                static_cast<double>(size) / 1e6, seconds,
                static_cast<double>(size) / 1e6 / seconds);
    std::printf("%-14s %8s %12s %12s %8s\n", "follower", "cpu %", "median ms",
                "worst ms", "markers");
    std::printf("%-14s %8.1f %12.1f %12.1f %8zu\n", "Tool Output", windowCpu,
                w.median, w.worst, w.count);
    std::printf("%-14s %8.1f %12.1f %12.1f %8zu\n", "tail -f", tailCpu,
                t.median, t.worst, t.count);
    std::printf("counted %lld lines, %d warnings\n",
                static_cast<long long>(output.Model().LineCount()),
                output.Model().Warnings());
    output.ToolEnded(tool, kelt::ToolResult::EndUnknown());
  }
  kelt::SetToolWatcher(nullptr);
  std::filesystem::remove_all(dir);
  return 0;
}
