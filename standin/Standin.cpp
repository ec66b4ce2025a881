// kelt-standin: one small program that stands in for every suite and vendor
// tool KELT starts. It is installed under each tool's name
// (KELT_STANDIN_NAMES in CMakeLists.txt) and takes its part from the name it
// was started by, or from KELT_STANDIN_TOOL (runTsim.bat, a script, sets that).
//
// Every run appends to the journal named by KELT_STANDIN_JOURNAL (format in
// JournalFormat.h): a "start" record with its working directory and
// arguments, "key" records for the keys typed into a window tool, and an
// "end" record with the exit code.
//
// Settings come from the environment, per tool or for all tools:
//   KELT_STANDIN_<TOOL>_<SETTING>, else KELT_STANDIN_<SETTING>
// where <TOOL> is the tool name upper-cased, other characters than letters
// and digits as "_" (SIMORA, RUNTSIM_BAT). Every setting (failures, delays,
// output) is listed in README.md beside this file: keep it there.
//
// Window tools show a window titled after the tool, so KELT counts them as
// running. wavel renames its process to SKTCH450: the real waveform viewer
// runs inside the schematic editor's program of that module name.
//
// Adding what a console tool writes: give its row in kTools below a
// function of its own (ToolRun holds arguments, working directory, the fail
// flag and helpers); the row's name is the tool's name.
#include "ImplementationTools.h"
#include "JournalFormat.h"
#include "SimulationTools.h"
#include "SynthesisTools.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Stand-ins are test tools: in sanitizer builds the leaks of the libraries
// under Qt (D-Bus, fontconfig) must not change their exit codes.
extern "C" __attribute__((used)) const char* __asan_default_options() {
  return "detect_leaks=0";
}

namespace {

std::string g_tool;

long long MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void Journal(const std::string& event, const std::vector<std::string>& fields) {
  const char* path = std::getenv(kelt::standin::kJournalVariable);
  if (!path || !*path) {
    return;
  }
  std::vector<std::string> record = {std::to_string(::getpid()), event, g_tool,
                                     std::to_string(MonotonicNanoseconds())};
  record.insert(record.end(), fields.begin(), fields.end());
  const std::string line = kelt::standin::JoinRecord(record);
  // One append per record: runs of several stand-ins do not interleave.
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(path);
    return;
  }
  if (::write(fd, line.data(), line.size()) < 0) {
    std::perror(path);
  }
  ::close(fd);
}

std::string VariablePart(const std::string& tool) {
  std::string out;
  for (unsigned char c : tool) {
    out += static_cast<char>(std::isalnum(c) ? std::toupper(c) : '_');
  }
  return out;
}

std::string Setting(const std::string& name) {
  for (const std::string& variable :
       {"KELT_STANDIN_" + VariablePart(g_tool) + "_" + name,
        "KELT_STANDIN_" + name}) {
    if (const char* value = std::getenv(variable.c_str())) {
      return value;
    }
  }
  return {};
}

bool Flag(const std::string& name) {
  const std::string value = Setting(name);
  return !value.empty() && value != "0";
}

struct ToolRun {
  std::vector<std::string> args;
  bool fail = false;

  // Writes a text file relative to the working directory, lines ended by
  // CR LF as the real tools do.
  bool WriteFile(const std::string& name,
                 const std::vector<std::string>& lines) const {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) {
      out << line << "\r\n";
    }
    return static_cast<bool>(out);
  }
  void Print(const std::string& line) const {
    std::fputs((line + "\r\n").c_str(), stdout);
  }
  // The first argument that is not an option, empty when there is none.
  std::string FirstName() const {
    for (const std::string& arg : args) {
      if (!arg.empty() && arg[0] != '-') {
        return arg;
      }
    }
    return {};
  }
};

// ---- console behaviours ---------------------------------------------------

// Ignores the terminate signal, starts the children, then waits to be
// killed. Never returns.
[[noreturn]] void Stubborn(int children, bool leaveSession) {
  ::signal(SIGTERM, SIG_IGN);
  for (int i = 0; i < children; ++i) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (leaveSession) {
        ::setsid();
        if (::fork() != 0) {
          ::_exit(0);
        }
      }
      Journal("child", {std::to_string(i)});
      while (true) {
        ::pause();
      }
    }
  }
  // The children have journaled (or are about to); waiting for their
  // records would need the journal's reader, so the parent only says it is
  // done starting them.
  Journal("stubborn", {std::to_string(children)});
  while (true) {
    ::pause();
  }
}

// Error lines such as a tool prints that reports problems and still exits
// with 0.
void PrintErrorLines(int count) {
  for (int i = 1; i <= count; ++i)
    std::printf("Error: %s problem %d\r\n", g_tool.c_str(), i);
  std::fflush(stdout);
}

void PrintLines(int count) {
  for (int i = 1; i <= count; ++i) {
    if (i % 10 == 0) {
      std::printf("Warning: %s line %d\r\n", g_tool.c_str(), i);
    } else {
      std::printf("%s: line %d\r\n", g_tool.c_str(), i);
    }
  }
  std::fflush(stdout);
}

int Generic(const ToolRun& run) {
  if (run.fail) {
    std::fprintf(stderr, "%s: error (stand-in told to fail)\n", g_tool.c_str());
    return 1;
  }
  return 0;
}

// The simulation tools' outputs live in SimulationTools.cpp, the synthesis
// tools' in SynthesisTools.cpp, the implementation tools' in
// ImplementationTools.cpp.
int Simulation(const ToolRun& run);
int Synthesis(const ToolRun& run);
int Implementation(const ToolRun& run);

enum class Kind { Window, Console };

struct Tool {
  const char* name;
  Kind kind;
  int (*run)(const ToolRun&); // console tools (and window tools without one)
  const char* processName;    // the module name, when it is not the tool's
};

const Tool kTools[] = {
    {"scriba", Kind::Window, Generic, nullptr},
    {"simora", Kind::Window, Generic, nullptr},
    {"wavel", Kind::Window, Generic, "SKTCH450"},
    {"planix", Kind::Window, Generic, nullptr},
    {"librix", Kind::Window, Generic, nullptr},
    {"synthar", Kind::Window, Generic, nullptr},
    {"abelix", Kind::Window, Generic, nullptr},
    {"notepad", Kind::Window, Generic, nullptr},
    {"kdesk", Kind::Window, Generic, nullptr},
    {"kdebug", Kind::Window, Generic, nullptr},
    {"kcable", Kind::Window, Generic, nullptr},
    {"qbuild", Kind::Console, Implementation, nullptr},
    {"epfit", Kind::Console, Implementation, nullptr},
    {"tanlz", Kind::Console, Implementation, nullptr},
    {"pinkeep", Kind::Console, Implementation, nullptr},
    {"mkimage", Kind::Console, Implementation, nullptr},
    {"quvex", Kind::Console, Generic, nullptr},
    {"edifout", Kind::Console, Generic, nullptr},
    {"wir2qdl", Kind::Console, Generic, nullptr},
    {"snl", Kind::Console, Simulation, nullptr},
    {"snth", Kind::Console, Synthesis, nullptr},
    {"schgen", Kind::Console, Synthesis, nullptr},
    {"simprep", Kind::Console, Simulation, nullptr},
    {"vhdl", Kind::Console, Simulation, nullptr},
    {"runtsim.bat", Kind::Console, Simulation, nullptr},
};

const Tool* FindTool(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  if (name.size() > 4 && name.substr(name.size() - 4) == ".exe") {
    name.resize(name.size() - 4);
  }
  for (const Tool& tool : kTools) {
    if (name == tool.name) {
      return &tool;
    }
  }
  return nullptr;
}

int Simulation(const ToolRun& run) {
  const auto code = kelt::standin::RunSimulationTool(FindTool(g_tool)->name,
                                                     {run.args, run.fail});
  return code ? *code : Generic(run);
}

int Implementation(const ToolRun& run) {
  const auto code = kelt::standin::RunImplementationTool(FindTool(g_tool)->name,
                                                         {run.args, run.fail});
  return code ? *code : Generic(run);
}

int Synthesis(const ToolRun& run) {
  const auto code = kelt::standin::RunSynthesisTool(FindTool(g_tool)->name,
                                                    {run.args, Setting});
  return code ? *code : Generic(run);
}

// ---- window tools ---------------------------------------------------------

// A key event in the keystroke notation, so a journal compares directly
// with the script that was sent.
std::string Notation(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool alt = modifiers & Qt::AltModifier;
  bool shift = modifiers & Qt::ShiftModifier;
  const int key = event.key();

  std::string name;
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    name = "ENTER";
    break;
  case Qt::Key_Tab:
    name = "TAB";
    break;
  case Qt::Key_Backtab:
    name = "TAB";
    shift = true;
    break;
  case Qt::Key_Escape:
    name = "ESC";
    break;
  case Qt::Key_Backspace:
    name = "BACKSPACE";
    break;
  case Qt::Key_Delete:
    name = "DELETE";
    break;
  case Qt::Key_Insert:
    name = "INSERT";
    break;
  case Qt::Key_Home:
    name = "HOME";
    break;
  case Qt::Key_End:
    name = "END";
    break;
  case Qt::Key_PageUp:
    name = "PGUP";
    break;
  case Qt::Key_PageDown:
    name = "PGDN";
    break;
  case Qt::Key_Up:
    name = "UP";
    break;
  case Qt::Key_Down:
    name = "DOWN";
    break;
  case Qt::Key_Left:
    name = "LEFT";
    break;
  case Qt::Key_Right:
    name = "RIGHT";
    break;
  case Qt::Key_CapsLock:
    name = "CAPSLOCK";
    break;
  case Qt::Key_NumLock:
    name = "NUMLOCK";
    break;
  case Qt::Key_ScrollLock:
    name = "SCROLLLOCK";
    break;
  case Qt::Key_Print:
    name = "PRTSC";
    break;
  case Qt::Key_Help:
    name = "HELP";
    break;
  case Qt::Key_Clear:
    name = "CLEAR";
    break;
  case Qt::Key_Pause:
    name = "BREAK";
    break;
  default:
    if (key >= Qt::Key_F1 && key <= Qt::Key_F16) {
      name = "F" + std::to_string(key - Qt::Key_F1 + 1);
    }
  }

  std::string prefix;
  auto addModifiers = [&](bool withShift) {
    if (withShift) {
      prefix += '+';
    }
    if (ctrl) {
      prefix += '^';
    }
    if (alt) {
      prefix += '%';
    }
  };
  if (!name.empty()) {
    addModifiers(shift);
    return prefix + "{" + name + "}";
  }

  auto literal = [](char c) {
    return std::string("+^%~(){}").find(c) != std::string::npos
               ? std::string("{") + c + "}"
               : std::string(1, c);
  };
  if (ctrl || alt) {
    // The text of a Ctrl key is a control character: name the key instead.
    if (key >= 0x20 && key < 0x7f) {
      char c = static_cast<char>(key);
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
      addModifiers(shift);
      return prefix + literal(c);
    }
    return {};
  }
  std::string out;
  for (char c : event.text().toStdString()) {
    out += literal(c);
  }
  return out;
}

class StandinWindow final : public QWidget {
public:
  explicit StandinWindow(int closeAfterKeys)
      : m_closeAfterKeys(closeAfterKeys) {
    setWindowTitle(QString::fromStdString(g_tool));
    setFocusPolicy(Qt::StrongFocus);
    resize(360, 160);
  }

protected:
  bool event(QEvent* e) override {
    // Tab and Backtab would move the focus instead of reaching the tool.
    if (e->type() == QEvent::KeyPress) {
      keyPressEvent(static_cast<QKeyEvent*>(e));
      return true;
    }
    if (e->type() == QEvent::WindowActivate && !m_ready) {
      m_ready = true;
      Journal("ready", {});
      const double stall = std::atof(Setting("STALL_AFTER_READY").c_str());
      if (stall > 0) {
        QTimer::singleShot(0, this, [stall] {
          std::this_thread::sleep_for(std::chrono::duration<double>(stall));
        });
      }
    }
    return QWidget::event(e);
  }

  void resizeEvent(QResizeEvent* e) override {
    Journal("size", {std::to_string(e->size().width()) + "x" +
                     std::to_string(e->size().height())});
    QWidget::resizeEvent(e);
  }

  void closeEvent(QCloseEvent* e) override {
    // Written while the window still exists: whoever sees it gone can rely
    // on the record.
    Journal("closed", {});
    QWidget::closeEvent(e);
  }

  void keyPressEvent(QKeyEvent* e) override {
    const std::string key = Notation(*e);
    if (key.empty()) {
      return; // a modifier key alone
    }
    Journal("key", {key});
    ++m_keys;
    if (m_closeAfterKeys > 0 && m_keys == m_closeAfterKeys) {
      QTimer::singleShot(0, this, &QWidget::close);
    }
  }

private:
  int m_closeAfterKeys;
  int m_keys = 0;
  bool m_ready = false;
};

int RunWindow(int argc, char* argv[]) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(true);
  StandinWindow window(std::atoi(Setting("CLOSE_AFTER_KEYS").c_str()));
  const double seconds = std::atof(Setting("CLOSE_AFTER_SECONDS").c_str());
  if (seconds > 0) {
    QTimer::singleShot(static_cast<int>(seconds * 1000), &window,
                       &QWidget::close);
  }
  window.show();
  window.raise();
  window.activateWindow();
  return app.exec();
}

} // namespace

int main(int argc, char* argv[]) {
  const char* forced = std::getenv("KELT_STANDIN_TOOL");
  g_tool = forced && *forced
               ? forced
               : std::filesystem::path(argv[0]).filename().string();
  const Tool* tool = FindTool(g_tool);

  if (tool && tool->processName) {
    ::prctl(PR_SET_NAME, tool->processName, 0, 0, 0);
  }

  ToolRun run;
  run.args.assign(argv + 1, argv + argc);
  run.fail = Flag("FAIL");
  std::error_code ec;
  std::vector<std::string> start = {std::filesystem::current_path(ec).string()};
  start.insert(start.end(), run.args.begin(), run.args.end());
  Journal("start", start);

  if (const int signal = std::atoi(Setting("KILLED_BY").c_str()); signal > 0) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }

  int code = 0;
  // Without a display a window tool runs windowless rather than abort.
  const char* display = std::getenv("DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool canShow = (display && *display) || (platform && *platform);
  if (tool && tool->kind == Kind::Window && !run.fail && !Flag("NO_WINDOW") &&
      canShow) {
    code = RunWindow(argc, argv);
  } else {
    PrintLines(std::atoi(Setting("OUTPUT_LINES").c_str()));
    PrintErrorLines(std::atoi(Setting("ERROR_LINES").c_str()));
    if (const int children = std::atoi(Setting("STUBBORN").c_str());
        children > 0 || Setting("STUBBORN") == "0") {
      Stubborn(children, Flag("LEAVE_SESSION"));
    }
    const double seconds = std::atof(Setting("CLOSE_AFTER_SECONDS").c_str());
    if (seconds > 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
    code = tool ? tool->run(run) : Generic(run);
  }
  // The work done (or failed) as usual, ended with another status: a clean
  // log from a tool that still says it failed.
  if (const std::string status = Setting("EXIT_STATUS"); !status.empty())
    code = std::atoi(status.c_str());
  std::fflush(stdout);
  Journal("end", {std::to_string(code)});
  return code;
}
