// A program run to its end with its output captured: started like any other
// (a session of its own, owned and reaped by the launcher), its standard
// output and error read from pipes whenever the event loop finds data there,
// its end learnt from the launcher's end-of-run notification. Nothing polls.
#include "ProcessLauncher.h"

#include "core/CapturedRun.h"
#include "core/FileLayer.h"
#include "core/WaitState.h"

#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

namespace kelt {
namespace {

// The reading end of a pipe the program writes into.
class PipeReader {
public:
  PipeReader(int fd, std::string& into) : m_fd(fd), m_into(into) {
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated,
                     [this] { ReadNow(); });
  }
  ~PipeReader() { Close(); }
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;

  // Takes what the pipe holds now; closes it at the end of the stream.
  void ReadNow() {
    char buffer[65536];
    while (m_fd >= 0) {
      const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
      if (n > 0) {
        m_into.append(buffer, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      } else {
        Close();
      }
    }
  }

private:
  void Close() {
    m_notifier.reset();
    if (m_fd >= 0)
      ::close(m_fd);
    m_fd = -1;
  }

  int m_fd;
  std::string& m_into;
  std::unique_ptr<QSocketNotifier> m_notifier;
};

// Told by the launcher when the program ends, which may be after the wait
// has been given up (KELT leaving): shared, never on the stack.
struct EndState {
  std::optional<ToolResult> exit;
  QPointer<QEventLoop> loop;
};

} // namespace

CapturedRun ProcessLauncher::RunCaptured(const Command& command,
                                         const std::string& directory) {
  CapturedRun run;
  const RunClock::time_point started = RunClock::now();
  if (ProgramEnding()) {
    run.result = ToolResult::SkippedByStop(command.Text());
    return run;
  }
  if (!directory.empty() && !IsDirectory(directory)) {
    ClearDosError();
    run.result = ToolResult::NotStarted(
        command.Text(), "the directory " + directory + " does not exist");
    return run;
  }
  int output[2] = {-1, -1};
  int errors[2] = {-1, -1};
  if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0) {
    const std::string why = std::strerror(errno);
    for (int fd : {output[0], output[1], errors[0], errors[1]})
      if (fd >= 0)
        ::close(fd);
    run.result = ToolResult::NotStarted(command.Text(),
                                        "no pipe for its output: " + why);
    return run;
  }
  const SpawnSetup setup{directory, output[1], errors[1]};
  const StartResult start =
      Spawn(command, WindowStyle::Minimized, Lifetime::Waited, &setup);
  // The program holds the writing ends now: the end of its output is seen
  // once it (and whatever it handed them on to) has closed them.
  ::close(output[1]);
  ::close(errors[1]);
  PipeReader outputReader(output[0], run.output);
  PipeReader errorReader(errors[0], run.errors);
  if (!start.started) {
    run.result = ToolResult::NotStarted(command.Text(), start.error);
    return run;
  }

  QEventLoop loop;
  const auto end = std::make_shared<EndState>();
  end->loop = &loop;
  NotifyExit(start.pid, [end](const ToolResult& exit) {
    end->exit = exit;
    if (end->loop)
      end->loop->quit();
  });
  // Leaving the program ends the wait; the program is left to the launcher.
  while (!end->exit && !ProgramEnding())
    loop.exec();
  // What it wrote before it ended is in the pipes; a child it left running
  // may write on, unread.
  outputReader.ReadNow();
  errorReader.ReadNow();
  if (!end->exit) {
    // Given up because KELT is ending: the launcher stops what it waited
    // for when KELT is stopped.
    run.result =
        ToolResult::Ended(command.Text(), ToolResult::GivenUp(), started);
    return run;
  }
  run.result = ToolResult::Ended(command.Text(), *end->exit, started);
  return run;
}

} // namespace kelt
