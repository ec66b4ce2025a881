// Program entry: command-line switches, the real ports, the modules' set-up,
// then the start-up sequence and the event loop.
#include "app/InstallModules.h"
#include "cli/ArgumentReader.h"
#include "cli/Console.h"
#include "cli/ConsoleUserPort.h"
#include "cli/ExploreCommandLine.h"
#include "cli/HeadlessLauncher.h"
#include "cli/HeadlessRun.h"
#include "cli/RunInterruption.h"
#include "core/FileLayer.h"
#include "core/StartupHooks.h"
#include "core/ToolWatch.h"
#include "core/TracedRuns.h"
#include "core/UserPort.h"
#include "core/WaitState.h"
#include "entry/FAML01F.h"
#include "flow/FlowMonitor.h"
#include "flow/KeptChoices.h"
#include "flow/RunningStrip.h"
#include "flow/ToolOutput.h"
#include "platform/ProcessLauncher.h"
#include "platform/QtUserPort.h"
#include "platform/StopSignals.h"
#include "platform/X11Windows.h"
#include "resultcache/StepCache.h"
#include "shell/FMABOUT.h"
#include "shell/FMMAIN.h"
#include "shell/SETT01F.h"
#include "shell/Startup.h"
#include "ui/HelpWindow.h"
#include "ui/WindowUtilities.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: kelt [--debug]\n"
    "       kelt --run STEP [--project DIR] [--design NAME] [--yes|--no]\n"
    "            [--no-cache]\n"
    "       kelt --explore [--placement A-B] [--routing A-B] [--switch NAME]\n"
    "            [--engine local|slurm] [--slots N] [--partition P]\n"
    "            [--licenses NAME:COUNT] [--project DIR] [--design NAME]\n"
    "       kelt --update [--dry-run] [--download] [--no-cache] [--project DIR]"
    " [--design NAME]\n"
    "       kelt --inputs STEP [--project DIR] [--design NAME]\n"
    "       kelt --rebuild STEP [--project DIR] [--design NAME]\n"
    "       kelt --provenance FILE [--json]\n"
    "       kelt --verify FILE [--key PUB] [--rebuild]\n"
    "       kelt --keygen\n"
    "       kelt --cache-stats [--project DIR]\n"
    "       kelt --cache-explain STEP [--project DIR] [--design NAME]\n"
    "Corvat Quillon design flow manager.\n"
    "\n"
    "  --debug    show the debug messages of the VHDL synthesis run\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Without a window:\n"
    "  --run STEP      run STEP (funcsim, timesim, synth or implement) with\n"
    "                  the project's settings and the options it keeps\n"
    "                  in KELT.INI (as the window does), else the\n"
    "                  defaults;\n"
    "                  messages go to standard error, the tools' output to\n"
    "                  standard output; exit status 0 success, 1 failed or\n"
    "                  stopped (Ctrl-C), 2 bad usage or a step that needs a\n"
    "                  window\n"
    "  --update        run every step that is out of date (decided by the\n"
    "                  content of its files and its options), in order; one\n"
    "                  line per step first, 'kelt: STEP: up to date' or\n"
    "                  'kelt: STEP: out of date: REASON'; exit status 0 when\n"
    "                  every step is up to date at the end, 1 a step failed\n"
    "                  or was stopped, 2 bad usage or a step that needs a\n"
    "                  window\n"
    "  --dry-run       with --update: only print the lines (exit status 1\n"
    "                  when a step is out of date)\n"
    "  --download      with --update: the download is a step too\n"
    "  --no-cache      with --run or --update: run each step for real; no\n"
    "                  products are restored from the result cache (the\n"
    "                  [cache] section of KELT.INI, KELT_CACHE) or kept in\n"
    "                  it; without it --update restores a step whose inputs,\n"
    "                  options, device and tools match a stored result\n"
    "  --inputs STEP   list what the last good run of STEP (funcsim,\n"
    "                  synth, implement or timesim) read, ran, looked for\n"
    "                  and wrote, as its tools were observed\n"
    "  --rebuild STEP  run STEP (funcsim, synth, implement or timesim) again\n"
    "                  in a scratch copy of the project and compare its\n"
    "                  products byte for byte; prints 'reproducible' or each\n"
    "                  differing product with its first differing byte; exit\n"
    "                  status 0 reproducible, 1 not or the rebuild failed,\n"
    "                  2 bad usage\n"
    "  --provenance FILE  print what made the product FILE (its statement\n"
    "                  FILE.intoto.jsonl) and the chain up to the sources;\n"
    "                  --json prints the statement\n"
    "  --verify FILE   check FILE against its statement, the signature and\n"
    "                  the current inputs; exit status 0 all match, 1 the\n"
    "                  first difference, 2 bad usage or no statement;\n"
    "                  --key PUB names the public key to check with;\n"
    "                  --rebuild then runs the statement's step again in a\n"
    "                  scratch copy and compares (as --rebuild STEP)\n"
    "  --keygen        make a key pair that signs the statements\n"
    "  --cache-stats   print the result cache's hits, misses, bytes restored\n"
    "                  and time saved on this computer\n"
    "  --cache-explain STEP\n"
    "                  name the fields of STEP's key (funcsim, synth,\n"
    "                  implement or timesim) that differ from the nearest\n"
    "                  key stored for it and the design\n"
    "  --project DIR   the project directory instead of PROJECT.LST's\n"
    "  --design NAME   the design instead of the project's current one\n"
    "  --yes, --no     the answer to every question (default: its default)\n"
    "\n"
    "Exploring implementation variants without a window:\n"
    "  --explore       implement every combination of the placement and\n"
    "                  routing efforts (ranges A-B of 1 to 4, default 2) and\n"
    "                  of up to two switches of the implementation options\n"
    "                  (on and off), at most 64, each in its own copy under\n"
    "                  explore/; the results go to\n"
    "                  standard output and explore/results.csv; exit status\n"
    "                  0 every variant ran, 1 none succeeded or stopped,\n"
    "                  2 bad usage\n"
    "  --engine E      local (this computer, --slots at once, default the\n"
    "                  number of cores) or slurm (one job array, --partition)\n"
    "  --licenses N:C  at most C variants hold the licence N at once\n";

// Reads our switches; Qt's own (-platform, ...) have been taken out by
// QApplication when this runs on the remaining arguments. Empty when all are
// ours, else the first that is not.
std::optional<std::string> ReadSwitches(int argc, char* argv[], bool& debug) {
  kelt::cli::ArgumentReader reader(argc, argv);
  while (reader.Next()) {
    if (reader.Option() != "--debug")
      return reader.Option();
    debug = true;
  }
  return std::nullopt;
}

// The windows start-up shows, on the real forms.
class Windows final : public kelt::StartupWindows {
public:
  explicit Windows(kelt::FMMAIN& main) : m_main(main) {}

  void ShowSplash() override {
    kelt::SetAboutFromMenu(false);
    m_splash = std::make_unique<kelt::FMABOUT>();
    m_splash->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_splash->show();
    kelt::CenterForm(m_splash.get());
    m_splash->raise();
    m_splash->repaint();
  }
  void HideSplash() override { m_splash.reset(); }
  void ShowMainWindow() override { m_main.ShowAtLoad(); }
  void ShowReport() override {
    kelt::SETT01F dialog(&m_main);
    kelt::ShowDialog(&m_main, &dialog, true);
  }
  bool CloseMainWindow() override { return m_main.RequestClose(); }

private:
  kelt::FMMAIN& m_main;
  std::unique_ptr<kelt::FMABOUT> m_splash;
};

// Said once, where the machine does not let KELT observe the tools: on
// standard error, and on the message line when there is a window.
void NoticeUnobservedRuns() {
  kelt::SetObservationNotice([](const std::string& text) {
    kelt::cli::Say(text);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
      kelt::User().SetMessageLine(text);
  });
}

// A step run from the command line: no display, no windows; boxes become
// lines on standard error.
int RunWithoutWindow(int argc, char* argv[]) {
  const kelt::cli::ParsedRun parsed = kelt::cli::ParseRunArguments(
      std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fputs(kelt::cli::UsageErrorText(parsed.error).c_str(), stderr);
    return kelt::cli::kExitUsage;
  }
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("kelt");
  // Ctrl-C, a hang-up or a terminate request stops the tool like Stop. A
  // terminate request comes from whoever runs this one (the window's Stop
  // of its update, a build server) and will not wait for it: the tool is
  // killed at once, so that none outlives the run.
  kelt::cli::RunInterruption interruption;
  const kelt::StopSignals* caught = nullptr;
  const kelt::StopSignals stopSignals([&caught, &interruption] {
    interruption.Interrupt(caught != nullptr &&
                           caught->LastSignal() == SIGTERM);
  });
  caught = &stopSignals;
  if (!stopSignals.Problem().empty()) {
    std::fprintf(stderr, "kelt: %s: the step is not run\n",
                 stopSignals.Problem().c_str());
    return kelt::cli::kExitFailed;
  }
  kelt::cli::ConsoleUserPort userPort(parsed.request.answer);
  kelt::SetUserPort(&userPort);
  kelt::ProcessLauncher processes;
  kelt::cli::HeadlessLauncher launcher(processes);
  kelt::SetLauncherPort(&launcher);
  kelt::InstallModules();
  NoticeUnobservedRuns();
  const int status =
      kelt::cli::RunHeadless(parsed.request, launcher, interruption);
  // A good run's uploads to the team cache end before the program does.
  kelt::resultcache::FinishResultCacheUploads();
  kelt::flow::RemoveFlow();
  kelt::SetLauncherPort(nullptr);
  kelt::SetUserPort(nullptr);
  return status;
}

// An exploration from the command line, with the same ports as a run.
int ExploreWithoutWindow(int argc, char* argv[]) {
  const kelt::cli::ExploreArguments parsed = kelt::cli::ParseExploreArguments(
      std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fputs(kelt::cli::UsageErrorText(parsed.error).c_str(), stderr);
    return kelt::cli::kExitUsage;
  }
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("kelt");
  // Ctrl-C, a hang-up or a terminate request ends every variant, like Stop.
  kelt::cli::RunInterruption interruption;
  const kelt::StopSignals stopSignals(
      [&interruption] { interruption.Interrupt(); });
  if (!stopSignals.Problem().empty()) {
    std::fprintf(stderr, "kelt: %s: nothing is explored\n",
                 stopSignals.Problem().c_str());
    return kelt::cli::kExitFailed;
  }
  kelt::cli::ConsoleUserPort userPort(std::nullopt);
  kelt::SetUserPort(&userPort);
  kelt::ProcessLauncher processes;
  kelt::cli::HeadlessLauncher launcher(processes);
  kelt::SetLauncherPort(&launcher);
  kelt::InstallModules();
  NoticeUnobservedRuns();
  const int status = kelt::cli::RunExplore(
      parsed, QCoreApplication::applicationFilePath().toStdString(),
      interruption);
  kelt::resultcache::FinishResultCacheUploads();
  kelt::flow::RemoveFlow();
  kelt::SetLauncherPort(nullptr);
  kelt::SetUserPort(nullptr);
  return status;
}

// For tests and scripts that drive the window program: with KELT_READY_FILE
// naming a file, "ready" is written to it once start-up is over and the
// event loop meets input as a user's would, so nobody has to guess that
// from the files start-up writes or the windows it shows.
void SignalReady() {
  const QByteArray path = qgetenv("KELT_READY_FILE");
  if (path.isEmpty())
    return;
  kelt::RewriteFile(path.toStdString(), "ready\r\n");
  if (kelt::DosError())
    std::fprintf(stderr, "kelt: KELT_READY_FILE %s cannot be written\n",
                 path.constData());
  kelt::ClearDosError();
}

// Why the window program cannot show its window, or empty. Qt ends the
// program inside its platform plugin when the X display it needs cannot be
// opened, so the display is looked at first; a platform chosen by the user
// (offscreen, Wayland) is left to Qt.
std::string DisplayProblem(int argc, char* argv[]) {
  std::string platform;
  if (const char* chosen = std::getenv("QT_QPA_PLATFORM"))
    platform = chosen;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 ||
        std::strcmp(argv[i], "--platform") == 0)
      platform = argv[i + 1];
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool x11 = platform.rfind("xcb", 0) == 0 ||
                   (platform.empty() && (wayland == nullptr || !*wayland));
  std::string why;
  if (!x11 || kelt::X11Windows::Reachable(why))
    return {};
  return why;
}

} // namespace

int main(int argc, char* argv[]) {
  const kelt::cli::ArgumentReader arguments(argc, argv);
  // --help and --version work without a display.
  if (const std::string_view asked =
          arguments.FirstOf({"--help", "-h", "--version"});
      asked == "--version") {
    std::printf("kelt (Corvat Quillon) %s\n", "3.0Release  Aug/31/95");
    return 0;
  } else if (!asked.empty()) {
    std::fputs(kUsage, stdout);
    return 0;
  }

  if (arguments.Has({"--explore"}))
    return ExploreWithoutWindow(argc, argv);
  if (kelt::cli::AsksForRun(std::vector<std::string>(argv + 1, argv + argc)))
    return RunWithoutWindow(argc, argv);

  const std::string noDisplay = DisplayProblem(argc, argv);
  if (!noDisplay.empty()) {
    // A mistyped switch is the first thing to mend: said even where the
    // window could not be shown.
    bool debugAsked = false;
    if (const std::string bad = kelt::cli::ReadWindowSwitches(
            std::vector<std::string>(argv + 1, argv + argc), debugAsked);
        !bad.empty()) {
      std::fputs(kelt::cli::UsageErrorText(bad).c_str(), stderr);
      return kelt::cli::kExitUsage;
    }
    std::fprintf(stderr,
                 "kelt: the window needs a display, and %s.\n"
                 "kelt: a step runs without one: kelt --run STEP (see kelt "
                 "--help)\n",
                 noDisplay.c_str());
    return 2;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName("kelt");
  // Ties the windows to the installed desktop entry (menu, task bar icon).
  QGuiApplication::setDesktopFileName("kelt");
  // The exit question decides when the program ends, not the last window.
  QApplication::setQuitOnLastWindowClosed(false);

  bool debug = false;
  if (const auto bad = ReadSwitches(argc, argv, debug)) {
    std::fputs(
        kelt::cli::UsageErrorText("unknown option '" + *bad + "'").c_str(),
        stderr);
    return kelt::cli::kExitUsage;
  }
  kelt::SetDebugMessages(debug);

  // A hang-up or a terminate request (the session ends, the machine shuts
  // down) acts as Stop and then leaves without asking; the exit status says
  // the program was stopped.
  bool stoppedBySignal = false;
  const kelt::StopSignals stopSignals([&stoppedBySignal] {
    stoppedBySignal = true;
    // What KELT waits for goes with it; what it left for the designer stays.
    kelt::Launcher().StopWaitedAtEnd();
    kelt::StopWaitedTool();
    kelt::SetProgramEnding();
  });
  if (!stopSignals.Problem().empty()) {
    std::fprintf(stderr, "kelt: %s: KELT does not start\n",
                 stopSignals.Problem().c_str());
    return 1;
  }

  kelt::QtUserPort userPort;
  kelt::SetUserPort(&userPort);
  kelt::ProcessLauncher launcher;
  kelt::SetLauncherPort(&launcher);

  kelt::InstallModules();
  NoticeUnobservedRuns();
  kelt::flow::InstallToolOutput();   // the Tool Output window follows the tools
  kelt::flow::AttachRunningStrips(); // a dialog's step shows what it waits for
  kelt::InstallHelpWindow();

  int result = 0;
  {
    kelt::FMMAIN mainWindow;
    userPort.SetMainWindow(&mainWindow);
    // The start-up family check may already ask for a family.
    kelt::InstallFamilyDialog(&mainWindow);
    userPort.SetMessageLabel(mainWindow.findChild<QLabel*>("lblMsg"));
    Windows windows(mainWindow);
    const QString programPath = QCoreApplication::applicationDirPath();
    const std::string programDirectory = programPath.toStdString();
    // An installed program keeps its help file in its data directory.
    const std::string dataDirectory =
        QDir::cleanPath(programPath + "/" KELT_DATADIR_FROM_PROGRAM)
            .toStdString();
    switch (kelt::RunStartup(programDirectory, windows, dataDirectory)) {
    case kelt::StartupOutcome::AlreadyRunning:
      result = 1;
      break;
    case kelt::StartupOutcome::Exit:
      result = 0;
      break;
    case kelt::StartupOutcome::Running:
      // Left during start-up: the loop would start afresh and never end.
      if (kelt::ProgramEnding())
        break;
      // The project is known now: open its run record, derive the states.
      kelt::flow::Monitor()->Refresh();
      QTimer::singleShot(0, &app, &SignalReady);
      if (qEnvironmentVariableIsSet("KELT_QUIT_WHEN_IDLE"))
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
      result = QApplication::exec();
      break;
    }
    // The uploads of the runs of this session end before the window goes.
    kelt::resultcache::FinishResultCacheUploads();
    // The session's choices go with the window.
    kelt::flow::EndWindowSession();
    kelt::CloseHelpWindow();
    userPort.SetMessageLabel(nullptr);
    userPort.SetMainWindow(nullptr);
  }
  kelt::flow::RemoveToolOutput();
  kelt::flow::RemoveFlow();
  kelt::SetLauncherPort(nullptr);
  kelt::SetUserPort(nullptr);
  return stoppedBySignal ? 1 : result;
}
