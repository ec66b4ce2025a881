// The Tool Output window following a tool that writes one very long line:
// plain text, NUL bytes or bytes that are not UTF-8. A writer process
// appends the line to the log in 1 MB blocks, then a short last line; the
// window follows it as it does a real tool. Reported per case: how long
// until the window showed the last line, the longest time the event loop
// was held up (a frozen window), how much the process's peak memory grew
// over its size before the run, and how much it still held once the run
// had ended and the window was closed. For scale, the time `cat` takes to
// read the same log.
//
//   kelt_tool_output_long_line_bench [MB...]   (default 10 100 300)
//
// Each case runs in a process of its own, so that one case's peak does not
// hide the next one's. Runs offscreen unless QT_QPA_PLATFORM says otherwise.
#include "core/ToolWatch.h"
#include "flow/TOUT01F.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

// A field of /proc/self/status in kB (VmRSS, VmHWM).
long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0)
      return std::atol(line.c_str() + key.size());
  return 0;
}

// Lets the peak start from now, so that it measures this run only.
void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::string Block(const std::string& kind) {
  if (kind == "nul")
    return std::string(kBlock, '\0');
  std::string block(kBlock, 'a');
  if (kind == "invalid") // lone continuation and lead bytes, never UTF-8
    for (std::size_t i = 0; i < block.size(); ++i)
      block[i] = static_cast<char>(i % 2 == 0 ? 0xFF : 0x80 | (i & 0x3F));
  return block;
}

void Writer(const std::string& log, const std::string& kind, long megabytes) {
  const std::string block = Block(kind);
  std::FILE* out = std::fopen(log.c_str(), "ab");
  if (out == nullptr)
    ::_exit(1);
  for (long i = 0; i < megabytes; ++i) {
    std::fwrite(block.data(), 1, block.size(), out);
    std::fflush(out);
  }
  std::fputs("\r\nend of run\r\n", out);
  std::fclose(out);
  ::_exit(0);
}

double CatSeconds(const std::string& log) {
  QElapsedTimer timer;
  timer.start();
  const std::string command = "cat '" + log + "' > /dev/null";
  if (std::system(command.c_str()) != 0)
    return -1;
  return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// One case in this process; prints its row.
int RunCase(int argc, char* argv[], const std::string& kind, long megabytes) {
  const std::string dir =
      std::filesystem::temp_directory_path() /
      ("kelt-long-line-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string log = dir + "/tool.log";
  std::ofstream(log).close();

  QApplication app(argc, argv);
  kelt::flow::ToolOutput output;
  kelt::SetToolWatcher(&output);
  auto window = std::make_unique<kelt::flow::TOUT01F>(output);
  window->show();
  app.processEvents();

  // The longest gap between two ticks of a 5 ms timer: how long the window
  // could not repaint or take a key.
  QElapsedTimer tick;
  qint64 longestGap = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout,
                   [&] { longestGap = std::max(longestGap, tick.restart()); });

  double shownAfter = -1;
  long before = 0;
  long peak = 0;
  {
    // The window follows the tool as the launcher tells it of one.
    const kelt::WatchedTool tool{1, "bench-tool > tool.log", log,
                                 kelt::ChartStep::None};
    output.ToolStarted(tool);
    app.processEvents();
    before = StatusKb("VmRSS");
    ResetPeak();
    QElapsedTimer run;
    run.start();
    tick.start();
    ticker.start(5);
    const pid_t writer = ::fork();
    if (writer == 0)
      Writer(log, kind, megabytes);
    // Done when the view has taken the last line.
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
      if (output.Model().LineCount() >= 2) {
        shownAfter = static_cast<double>(run.nsecsElapsed()) / 1e9;
        app.quit();
      }
    });
    check.start(10);
    QTimer::singleShot(600000, &app, &QCoreApplication::quit);
    app.exec();
    ticker.stop();
    ::waitpid(writer, nullptr, 0);
    peak = StatusKb("VmHWM");
    output.ToolEnded(tool, kelt::ToolResult::ExitedWith(0));
  }
  window.reset();
  app.processEvents();
  const long held = StatusKb("VmRSS") - before;
  kelt::SetToolWatcher(nullptr);

  std::printf("%-8s %6ld MB  shown after %7.2f s  longest freeze %6lld ms  "
              "peak +%7.1f MB  held after +%6.1f MB  (cat %5.2f s)\n",
              kind.c_str(), megabytes, shownAfter,
              static_cast<long long>(longestGap),
              static_cast<double>(peak - before) / 1024.0,
              static_cast<double>(held) / 1024.0, CatSeconds(log));
  std::fflush(stdout);
  std::filesystem::remove_all(dir);
  return 0;
}

} // namespace

int main(int argc, char* argv[]) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc == 4 && std::strcmp(argv[1], "--case") == 0)
    return RunCase(1, argv, argv[2], std::atol(argv[3]));
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i)
    sizes.push_back(std::atol(argv[i]));
  if (sizes.empty())
    sizes = {10, 100, 300};
  for (const char* kind : {"text", "nul", "invalid"}) {
    for (long megabytes : sizes) {
      const pid_t child = ::fork();
      if (child == 0) {
        const std::string size = std::to_string(megabytes);
        ::execl("/proc/self/exe", argv[0], "--case", kind, size.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("%-8s %6ld MB  failed (status %d)\n", kind, megabytes,
                    status);
    }
  }
  return 0;
}
