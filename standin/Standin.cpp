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
// function of its own (ToolRun holds the arguments and the fail flag;
// InputFiles reads what the tool reads); the row's name is the tool's name.
// The window tools' window is in ToolWindow.cpp.
#include "ImplementationTools.h"
#include "InputFiles.h"
#include "SimulationTools.h"
#include "SynthesisTools.h"
#include "ToolSettings.h"
#include "ToolWindow.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Stand-ins are test tools: in sanitizer builds the leaks of the libraries
// under Qt (D-Bus, fontconfig) must not change their exit codes.
extern "C" __attribute__((used)) const char* __asan_default_options() {
  return "detect_leaks=0";
}

namespace {

using kelt::standin::Flag;
using kelt::standin::Journal;
using kelt::standin::Setting;
using kelt::standin::ToolName;

struct ToolRun {
  std::vector<std::string> args;
  bool fail = false;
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
    std::printf("Error: %s problem %d\r\n", ToolName().c_str(), i);
  std::fflush(stdout);
}

void PrintLines(int count) {
  for (int i = 1; i <= count; ++i) {
    if (i % 10 == 0) {
      std::printf("Warning: %s line %d\r\n", ToolName().c_str(), i);
    } else {
      std::printf("%s: line %d\r\n", ToolName().c_str(), i);
    }
  }
  std::fflush(stdout);
}

int Generic(const ToolRun& run) {
  if (run.fail) {
    std::fprintf(stderr, "%s: error (stand-in told to fail)\n",
                 ToolName().c_str());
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
  const auto code = kelt::standin::RunSimulationTool(FindTool(ToolName())->name,
                                                     {run.args, run.fail});
  return code ? *code : Generic(run);
}

int Implementation(const ToolRun& run) {
  const auto code = kelt::standin::RunImplementationTool(
      FindTool(ToolName())->name,
      {run.args, run.fail, Setting("STAMP"),
       std::strtoull(Setting("OUTPUT_BYTES").c_str(), nullptr, 10)});
  return code ? *code : Generic(run);
}

int Synthesis(const ToolRun& run) {
  const auto code = kelt::standin::RunSynthesisTool(
      FindTool(ToolName())->name, {run.args, run.fail, Setting});
  return code ? *code : Generic(run);
}

// The files READ and LOOK_FOR name, read before the tool's work; the
// failure's text, empty when every file READ names could be read.
std::string ReadNamedFiles() {
  kelt::standin::InputFiles inputs;
  for (const std::string& path : kelt::standin::PathList(Setting("READ")))
    inputs.Read(path);
  for (const std::string& path : kelt::standin::PathList(Setting("LOOK_FOR")))
    inputs.LookFor(path);
  return inputs.Failure();
}

} // namespace

int main(int argc, char* argv[]) {
  const char* forced = std::getenv("KELT_STANDIN_TOOL");
  kelt::standin::SetToolName(
      forced && *forced ? forced
                        : std::filesystem::path(argv[0]).filename().string());
  const Tool* tool = FindTool(ToolName());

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

  // A file the tool was told to read that cannot be read fails the run as
  // FAIL does, after naming it.
  if (const std::string failure = ReadNamedFiles(); !failure.empty()) {
    std::fprintf(stderr, "%s: %s\n", ToolName().c_str(), failure.c_str());
    run.fail = true;
  }

  int code = 0;
  if (tool && tool->kind == Kind::Window && !run.fail && !Flag("NO_WINDOW") &&
      kelt::standin::CanShowWindows()) {
    code = kelt::standin::RunWindow(argc, argv);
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
