// The window's Bring Up to Date and plan in this very process, on the demo
// installation with the modules, the real launcher and the stand-in tools
// (on a private Xvfb), beside `kelt --update --dry-run` on the same project:
// each design type settles from the window as from the command line, and after
// each step of a short walk the window's plan, its pane and the command
// line's dry run give every step the same verdict and reason.
#include "tests/e2e/HeadlessFixture.h"
#include "tests/e2e/WindowLogic.h"

#include "core/ToolWatch.h"
#include "entry/DENT01F.h"
#include "explore/Exploration.h"
#include "flow/FlowStatusPane.h"
#include "flow/HIST01F.h"
#include "flow/ToolOutput.h"
#include "platform/KeyScript.h"
#include "platform/ProcessLauncher.h"
#include "project/ProfileFile.h"
#include "shell/FMMAINLogic.h"
#include "update/UnattendedPorts.h"
#include "update/UpdateAction.h"

#include "tests/support/Environment.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/WaitingUserPort.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kelt::test {
namespace {

struct DesignCase {
  const char* name;
  const char* family;
  const char* part;
  const char* type;
  const char* design;
};

void PrintTo(const DesignCase& c, std::ostream* os) {
  *os << c.name;
}

// The modules as the window program has them, started on the project as
// its start-up does.
class InProcess : public HeadlessE2E {
protected:
  void SetUp() override {
    if (!TestDisplay())
      GTEST_SKIP() << "Xvfb is not installed";
    // Which steps' tools run again is what these tests follow: the result
    // cache, which would restore a step instead, is off.
    SetEnvironment("KELT_CACHE", "off");
    HeadlessE2E::SetUp();
  }
  void TearDown() override {
    if (!standins)
      return;
    flow::SetUpdatePlanDialog({});
    windowLogic.reset();
    HeadlessE2E::TearDown();
  }

  void Configure(const DesignCase& c) {
    SetIni("family_type", c.family);
    SetIni("design_part", c.part);
    SetIni("design_type", c.type);
    SetIni("design_name", c.design);
    const std::string lower = "qf" + std::string(c.family).substr(2);
    std::string sketcher = ReadAll(project + "/SKETCHER.INI");
    for (std::size_t at = sketcher.find("qf1400"); at != std::string::npos;
         at = sketcher.find("qf1400", at))
      sketcher.replace(at, 6, lower);
    std::ofstream(project + "/SKETCHER.INI", std::ios::binary) << sketcher;
  }

  // The window's start-up on the project: checks, defaults, kept choices.
  void StartWindowLogic() {
    windowLogic.emplace(user, launcher);
    windowLogic->Start(project);
    if (HasFatalFailure())
      return;
    steps::InstallHeadlessSteps();
    flow::SetUpdatePlanDialog(
        [](const std::vector<flow::PlannedStep>&) { return true; });
    flow::Monitor()->Refresh();
  }

  // One step run as the chart runs it in the window: its runs belong to
  // the chart step and the monitor keeps their facts; boxes take their
  // default button and no window program starts.
  void RunFromTheChart(ChartStep step, const std::string& name) {
    flow::UnattendedUser unattendedUser(User());
    flow::UnattendedLauncher unattendedLauncher(Launcher());
    SetUserPort(&unattendedUser);
    SetLauncherPort(&unattendedLauncher);
    {
      const RunStepScope runs(step);
      (void)steps::RunHeadlessStep(name);
    }
    SetLauncherPort(&launcher);
    SetUserPort(&user);
    flow::Monitor()->Refresh();
  }

  // The chart's Design Entry button: in its dialog the schematic and the
  // design are chosen and OK pressed, as a user would; the editor it starts
  // gets its keys and is closed once they have come.
  void EnterDesignFromTheChart(const std::string& design) {
    const std::string typed = "{ENTER}SCH " + design + "{ENTER}";
    standins->Set("scriba", "CLOSE_AFTER_KEYS",
                  std::to_string(ParseKeyScript(typed).keystrokes));
    const std::size_t before = RunsOf(standins->Runs(), "scriba").size();
    bool chosen = false;
    // The dialog lets events run while it loads: it is looked for each time
    // the event loop turns until it is shown.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<DENT01F*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible())
        return;
      poll.stop();
      QTest::mouseClick(
          dialog->findChild<QRadioButton*>(QStringLiteral("optSchematic")),
          Qt::LeftButton);
      auto* list =
          dialog->findChild<QListWidget*>(QStringLiteral("cmbFileList"));
      for (int i = 0; i < list->count() && !chosen; ++i)
        if (list->item(i)->data(Qt::UserRole).toByteArray().toStdString() ==
            design) {
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                            list->visualItemRect(list->item(i)).center());
          chosen = true;
        }
      QTest::mouseClick(
          dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")),
          Qt::LeftButton);
      if (dialog->isVisible())
        dialog->done(QDialog::Rejected);
    });
    poll.start();
    DesignEntryButton();
    poll.stop();
    EXPECT_TRUE(chosen) << design << " is not listed";
    EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;
    ASSERT_TRUE(standins->WaitFor([&](const std::vector<StandinRun>& runs) {
      const std::vector<StandinRun> editors = RunsOf(runs, "scriba");
      return editors.size() > before && editors.back().ended;
    })) << "scriba did not get its keys";
    EXPECT_EQ(RunsOf(standins->Runs(), "scriba").back().KeyText(), typed);
    EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), design);
    standins->Set("scriba", "CLOSE_AFTER_KEYS", "");
  }

  // The chart's Download button; the cable program's window is closed soon.
  void DownloadFromTheChart() {
    standins->Set("kdebug", "CLOSE_AFTER_SECONDS", "0.3");
    const std::size_t before = RunsOf(standins->Runs(), "kdebug").size();
    DownloadButton();
    const std::vector<StandinRun> cables = RunsOf(standins->Runs(), "kdebug");
    ASSERT_EQ(cables.size(), before + 1);
    EXPECT_TRUE(cables.back().ended);
    EXPECT_EQ(cables.back().exitCode, 0);
    EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;
  }

  // "funcsim: up to date" lines of the window's plan, for the listed steps.
  std::vector<std::string> WindowPlan() {
    std::vector<std::string> lines;
    for (const flow::PlannedStep& step : flow::CurrentUpdatePlan())
      if (step.verdict != flow::Verdict::NotApplicable &&
          step.verdict != flow::Verdict::NotAsked)
        lines.push_back(std::string(step.node->name) + ": " + step.reason);
    return lines;
  }
  // The same lines of the command line's dry run.
  std::vector<std::string> DryRun(int* status = nullptr) {
    const Finished done = Run({"--update", "--dry-run", "--project", project});
    if (status != nullptr)
      *status = done.status;
    std::vector<std::string> lines;
    std::istringstream in(done.err);
    std::string line;
    while (std::getline(in, line))
      for (const flow::UpdateNode& node : flow::UpdateGraph())
        if (line.rfind("kelt: " + std::string(node.name) + ": ", 0) == 0)
          lines.push_back(line.substr(6));
    return lines;
  }
  std::size_t Started() { return standins->Runs().size(); }

  // The step run from the chart with its tool ignoring the terminate
  // signal, stopped with the launcher's Stop once it is up, from the event
  // loop the step's wait runs.
  void StopFromTheChart(ChartStep step, const std::string& name,
                        const std::string& tool) {
    standins->Set(tool, "STUBBORN", "0");
    std::ofstream(standins->JournalPath(), std::ios::app).close();
    QFileSystemWatcher journal(
        {QString::fromStdString(standins->JournalPath())});
    bool pressed = false;
    bool stopped = false;
    QObject::connect(&journal, &QFileSystemWatcher::fileChanged, [&] {
      if (pressed)
        return;
      for (const StandinRun& run : RunsOf(standins->Runs(), tool))
        if (run.stubborn && !run.ended)
          pressed = true;
      if (pressed)
        QTimer::singleShot(0, [&] { stopped = StopWaitedTool(); });
    });
    // A tool that never comes up must not hang the walk.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout,
                     [this] { standins->KillRunning(); });
    guard.start(std::chrono::seconds(20));
    RunFromTheChart(step, name);
    guard.stop();
    standins->Set(tool, "STUBBORN", "");
    EXPECT_TRUE(stopped) << tool << " was not stopped";
    for (const StandinRun& run : RunsOf(standins->Runs(), tool))
      EXPECT_FALSE(ProcessRuns(run.pid)) << tool << " still runs";
  }

  WaitingUserPort user;
  ProcessLauncher launcher;
  std::optional<WindowLogic> windowLogic;
};

const DesignCase kDesigns[] = {
    {"schematic", "QF1200", "Q1203PC68-4", "SCHEMATIC", "COUNTER.1"},
    {"VHDL", "QF1200", "Q1203PC68-4", "VHDL", "DECODER.VHD"},
    {"ABEL on QF1700", "QF1700", "QFQ1732-7PC44", "ABEL", "BLINK.ABL"},
    {"ABEL on QF1810", "QF1810", "Q1836PC44-10", "ABEL", "BLINK.ABL"},
};

class DesignSettles : public InProcess,
                      public ::testing::WithParamInterface<DesignCase> {};

TEST_P(DesignSettles, FromTheCommandLine) {
  Configure(GetParam());
  Finished done = Run({"--update", "--project", project});
  ASSERT_EQ(done.status, 0) << done.err;
  done = Run({"--update", "--dry-run", "--project", project});
  EXPECT_EQ(done.status, 0) << done.err;
  const std::size_t before = Started();
  done = Run({"--update", "--project", project});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(Started(), before) << done.err;
}

TEST_P(DesignSettles, FromTheWindowsBringUpToDate) {
  Configure(GetParam());
  StartWindowLogic();
  flow::BringUpToDate();
  const std::string log = project + "/" + flow::kUpdateLogName;
  ASSERT_NE(ReadAll(log).find(" 0 failed, "), std::string::npos)
      << ReadAll(log);
  ASSERT_GT(Started(), 0u);
  int status = -1;
  const std::vector<std::string> window = WindowPlan();
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(DryRun(&status), window);
  EXPECT_EQ(status, 0) << ReadAll(dir / "err.txt");
  for (const flow::PlannedStep& step : flow::CurrentUpdatePlan())
    EXPECT_NE(step.verdict, flow::Verdict::OutOfDate) << step.reason;
  const std::size_t before = Started();
  flow::BringUpToDate();
  EXPECT_EQ(Started(), before) << ReadAll(log);
  EXPECT_NE(ReadAll(log).find("kelt: 0 steps run, "), std::string::npos)
      << ReadAll(log);
}

INSTANTIATE_TEST_SUITE_P(DesignTypes, DesignSettles,
                         ::testing::ValuesIn(kDesigns));

// The pane's state of each chart step agrees with the plan: done exactly
// when every update step of it is up to date.
void ExpectPaneAgrees(const std::string& when) {
  std::map<ChartStep, bool> upToDate;
  for (const flow::PlannedStep& step : flow::CurrentUpdatePlan()) {
    if (step.verdict == flow::Verdict::NotApplicable ||
        step.verdict == flow::Verdict::NotAsked)
      continue;
    const auto [at, added] = upToDate.emplace(
        step.node->chartStep, step.verdict == flow::Verdict::UpToDate);
    if (!added)
      at->second = at->second && step.verdict == flow::Verdict::UpToDate;
  }
  for (const auto& [chart, done] : upToDate) {
    const flow::StepStatus& status = flow::Monitor()->Status(chart);
    EXPECT_EQ(status.state == flow::StepState::Done, done)
        << when << ": " << flow::StepTitle(chart) << " " << status.reason;
  }
}

TEST_F(InProcess, PlanPaneAndDryRunAgreeAlongAWalk) {
  Configure(kDesigns[0]);
  StartWindowLogic();
  const std::string sheet = project + "/SCH/COUNTER.1";
  struct Walk {
    const char* when;
    std::function<void()> step;
  };
  const std::vector<Walk> walk = {
      {"a fresh project", [] {}},
      {"design entry", [&] { EnterDesignFromTheChart("COUNTER.1"); }},
      {"functional simulation",
       [&] { RunFromTheChart(ChartStep::FunctionalSimulation, "funcsim"); }},
      {"implementation",
       [&] { RunFromTheChart(ChartStep::Implementation, "implement"); }},
      {"timing simulation",
       [&] { RunFromTheChart(ChartStep::TimingSimulation, "timesim"); }},
      {"download", [&] { DownloadFromTheChart(); }},
      {"an edit of the sheet",
       [&] { std::ofstream(sheet, std::ios::app) << "edit\r\n"; }},
      {"a functional simulation after it",
       [&] { RunFromTheChart(ChartStep::FunctionalSimulation, "funcsim"); }},
      {"a failed implementation",
       [&] {
         standins->Set("qbuild", "FAIL", "1");
         RunFromTheChart(ChartStep::Implementation, "implement");
         standins->Set("qbuild", "FAIL", "0");
       }},
      {"the window's update", [] { flow::BringUpToDate(); }},
      {"a stop",
       [&] {
         StopFromTheChart(ChartStep::FunctionalSimulation, "funcsim", "snl");
       }},
      {"Adopt",
       [&] {
         const Finished explored =
             Run({"--explore", "--placement", "1-2", "--project", project});
         ASSERT_EQ(explored.status, 0) << explored.err;
         ASSERT_EQ(flow::AdoptVariant(project, "COUNTER.1", 1), "");
       }},
      {"the window's update after them", [] { flow::BringUpToDate(); }},
  };
  for (const Walk& w : walk) {
    w.step();
    ASSERT_FALSE(HasFatalFailure()) << "after " << w.when;
    flow::Monitor()->Refresh();
    int status = -1;
    const std::vector<std::string> window = WindowPlan();
    const std::vector<std::string> command = DryRun(&status);
    // COUNTER.1's three steps, each listed.
    ASSERT_EQ(window.size(), 3u) << "after " << w.when;
    EXPECT_EQ(command, window) << "after " << w.when;
    if (std::getenv("KELT_TEST_SHOW_PLANS") != nullptr)
      for (const std::string& line : window)
        std::cout << w.when << ": " << line << "\n";
    bool outOfDate = false;
    for (const flow::PlannedStep& step : flow::CurrentUpdatePlan())
      outOfDate = outOfDate || step.verdict == flow::Verdict::OutOfDate;
    EXPECT_EQ(status, outOfDate ? 1 : 0) << "after " << w.when;
    ExpectPaneAgrees(std::string("after ") + w.when);
  }
}

// With the result cache on (its local store), a step that another checkout
// of the project kept is named as restored in the window's plan as in the
// dry run, the window's update restores it without its tools, and the pane,
// History and Tool Output say where it came from.
class WithTheCache : public InProcess {
protected:
  void SetUp() override {
    InProcess::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    UnsetEnvironment("KELT_CACHE");
  }
};

TEST_F(WithTheCache, ARestorableStepIsPlannedAlikeAndRestoredAsPlanned) {
  Configure(kDesigns[0]);
  const std::filesystem::path other = dir / "other/demo";
  std::filesystem::create_directories(other.parent_path());
  std::filesystem::copy(project, other,
                        std::filesystem::copy_options::recursive);
  const Finished first = Run({"--update", "--project", other.string()});
  ASSERT_EQ(first.status, 0) << first.err;

  StartWindowLogic();
  flow::InstallToolOutput();
  auto implementLine = [](const std::vector<std::string>& plan) {
    for (const std::string& line : plan)
      if (line.rfind("implement: ", 0) == 0)
        return line;
    return std::string();
  };
  const std::vector<std::string> window = WindowPlan();
  const std::string implement = implementLine(window);
  EXPECT_EQ(implement.rfind("implement: out of date: ", 0), 0u) << implement;
  EXPECT_NE(implement.find("; will be restored from the local cache (made "),
            std::string::npos)
      << implement;
  EXPECT_EQ(DryRun(), window);
  // Every step the plan names as restored, the steps that wait for others
  // among them.
  std::set<std::string> claimed;
  for (const flow::PlannedStep& step : flow::CurrentUpdatePlan()) {
    if (step.node->stage == flow::UpdateStage::Implementation) {
      EXPECT_STREQ(flow::PlanAction(step), "restore");
    }
    if (std::string(flow::PlanAction(step)) == "restore")
      claimed.insert(step.node->name);
  }
  EXPECT_EQ(claimed.count("timesim"), 1u) << implement;

  const std::size_t before = Started();
  flow::BringUpToDate();
  const std::vector<StandinRun> runs = standins->Runs();
  for (std::size_t i = before; i < runs.size(); ++i)
    EXPECT_NE(runs[i].tool, "qbuild");
  const std::string log = ReadAll(project + "/" + flow::kUpdateLogName);
  EXPECT_NE(log.find("kelt: implement: restored from the local cache (made "),
            std::string::npos)
      << log;
  // The update restored exactly the steps its plan named, and ran none.
  std::set<std::string> restored;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.find(": running"), std::string::npos) << line;
    for (const flow::UpdateNode& node : flow::UpdateGraph())
      if (line.rfind("kelt: " + std::string(node.name) +
                         ": restored from the local cache (made ",
                     0) == 0)
        restored.insert(node.name);
  }
  EXPECT_EQ(restored, claimed) << log;
  EXPECT_NE(log.find(std::to_string(claimed.size()) + " restored, "),
            std::string::npos)
      << log;
  flow::Monitor()->Refresh();

  // The pane's row of the step.
  std::array<std::unique_ptr<QToolButton>, kChartStepCount> owned;
  std::array<QToolButton*, kChartStepCount> buttons{};
  for (int i = 0; i < kChartStepCount; ++i) {
    owned[static_cast<std::size_t>(i)] = std::make_unique<QToolButton>();
    buttons[static_cast<std::size_t>(i)] =
        owned[static_cast<std::size_t>(i)].get();
  }
  {
    flow::FlowStatusPane pane(buttons);
    pane.Update();
    const flow::PaneRow& row = pane.Row(ChartStep::Implementation);
    EXPECT_EQ(row.state, flow::PaneState::Done) << row.reason;
    EXPECT_NE(row.lastRun.find(", restored from the local cache (made "),
              std::string::npos)
        << row.lastRun;
  }
  // History's row of it.
  {
    flow::HIST01F history(flow::Monitor()->Record());
    auto* table = history.findChild<QTableWidget*>("grdRuns");
    ASSERT_NE(table, nullptr);
    int restoredRows = 0;
    for (int r = 0; r < table->rowCount(); ++r)
      if (table->item(r, 1)->text() == "Implementation" &&
          table->item(r, 3)->text().startsWith(
              "restored from the local cache (made ") &&
          table->item(r, 5)->text() == "ok")
        ++restoredRows;
    EXPECT_EQ(restoredRows, 1);
  }
  // Tool Output's last output of the step: the words and the restored log,
  // the producer's.
  const flow::KeptOutput& kept =
      flow::ToolOutputWatch()->Kept(ChartStep::Implementation);
  EXPECT_TRUE(kept.present);
  EXPECT_EQ(kept.command.rfind("restored from the local cache (made ", 0), 0u)
      << kept.command;
  ASSERT_EQ(kept.log.rfind(project + "/", 0), 0u) << kept.log;
  EXPECT_EQ(ReadAll(kept.log),
            ReadAll(other.string() + kept.log.substr(project.size())));
  flow::RemoveToolOutput();

  // Up to date afterwards, the window's plan and the dry run alike.
  const std::vector<std::string> after = WindowPlan();
  EXPECT_EQ(implementLine(after), "implement: up to date");
  EXPECT_EQ(DryRun(), after);
  ExpectPaneAgrees("after the restore");
}

// With the choices not kept, the window holds its session's choices where
// the command line reads them: after an options dialog both judge with the
// same options, and once the window has ended the command line is back to
// the defaults.
class KeepingOff : public InProcess {
protected:
  void SetUp() override {
    InProcess::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The switch where the program (named kelt) reads it, for this test's
    // own user.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    m_oldConfig = old ? std::optional<std::string>(old) : std::nullopt;
    m_oldName = QCoreApplication::applicationName();
    std::filesystem::create_directories(dir / "config");
    kelt::test::SetEnvironment("XDG_CONFIG_HOME", (dir / "config").c_str());
    // This process found its settings' directory at their first use.
    m_oldPath =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(dir / "config"));
    QCoreApplication::setApplicationName("kelt");
    flow::SetKeepingChoices(false);
    QSettings().sync();
  }
  void TearDown() override {
    flow::EndWindowSession();
    if (!m_oldName.isEmpty())
      QCoreApplication::setApplicationName(m_oldName);
    if (!m_oldPath.isEmpty())
      QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                         m_oldPath);
    if (m_oldConfig)
      kelt::test::SetEnvironment("XDG_CONFIG_HOME", m_oldConfig->c_str());
    else
      kelt::test::UnsetEnvironment("XDG_CONFIG_HOME");
    InProcess::TearDown();
  }
  std::string ImplementLine(const std::vector<std::string>& plan) {
    for (const std::string& line : plan)
      if (line.rfind("implement: ", 0) == 0)
        return line;
    return {};
  }

  std::optional<std::string> m_oldConfig;
  QString m_oldName;
  QString m_oldPath;
};

TEST_F(KeepingOff, TheWindowsSessionChoicesReachTheCommandLine) {
  Configure(kDesigns[0]);
  StartWindowLogic();
  RunFromTheChart(ChartStep::Implementation, "implement");
  flow::Monitor()->Refresh();
  ASSERT_EQ(ImplementLine(WindowPlan()), "implement: up to date");
  ASSERT_EQ(DryRun(), WindowPlan());

  {
    // The implementation options dialog's OK, within the Tools menu's
    // Implementation step.
    const RunStepScope dialog(ChartStep::Implementation);
    ImplementationOptionsState state = OpenImplementationOptions();
    EffortScrolled(state, Effort::Placement, 4);
    SaveOptions(state, ImplementationOptions());
  }
  flow::Monitor()->Refresh();
  const std::vector<std::string> window = WindowPlan();
  EXPECT_NE(ImplementLine(window).rfind("implement: out of date", 0),
            std::string::npos)
      << ImplementLine(window);
  EXPECT_EQ(DryRun(), window);
  const std::string ini = project + "/KELT.INI";
  EXPECT_FALSE(ReadProfileValue(ini, "settings", "kept_Placement").found)
      << "nothing is kept for good";
  EXPECT_EQ(
      ReadProfileValue(ini, flow::kSessionSection, "kept_Placement").value,
      "4");

  // The window ends: its choices go with it.
  flow::EndWindowSession();
  EXPECT_EQ(ReadAll(project + "/KELT.INI").find("[session]"),
            std::string::npos);
  EXPECT_EQ(ImplementLine(DryRun()), "implement: up to date");
}

} // namespace
} // namespace kelt::test
