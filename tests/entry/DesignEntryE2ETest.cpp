// The Design Entry button end to end: the real dialog on a private X server,
// the real launcher, and the stand-in tools, whose journal shows what was
// started and which keys reached its window.
#include "entry/DENT01F.h"
#include "entry/InstallDesignEntry.h"

#include "core/Environment.h"
#include "core/FileLayer.h"
#include "core/FlowHooks.h"
#include "core/UserPort.h"
#include "platform/KeyScript.h"
#include "platform/ProcessLauncher.h"
#include "project/ProjectStatus.h"
#include "tests/support/InProcessE2E.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace kelt {
namespace {

using test::RunsOf;

class DesignEntryE2E : public test::InProcessE2E {
protected:
  void SetUp() override {
    InProcessE2E::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    project = dir.MakeDir("Proj");
    dir.Write("Proj/SCH/alu.1", "sheet");
    dir.Write("Proj/cpu.VHD", "entity");
    dir.Write("Proj/KELT.INI", "[settings]\r\nfamily_type=\r\n");
    dir.Write("Proj/SKETCHER.INI",
              "DIR [rm] /kdev/unified/qf1400 (qf1400)\r\n");
    dir.Write("Proj/ZPF.PRO", "Part 1410EPG156\r\nSpeed -3\r\n");
    dir.Write("kdev/DATA/partlist.kdv", "part1400 1410EPG156 1410E.dev\r\n");
    InstallationDirectories install;
    install.partList = dir / "kdev/DATA";
    SetInstallation(install);
    std::filesystem::current_path(project);
    SetPathList(std::getenv("PATH") ? std::getenv("PATH") : "");
    ProjectStatus(STATUS_PROJECT, project);
    ProjectStatus(STATUS_FAMILY, "QF1400");
    InstallDesignEntry();
    DesignEntryDefaults();
  }
  void TearDown() override {
    if (!launcher)
      return;
    InProcessE2E::TearDown();
    SetFlowHook(FlowAction::DesignEntry, {});
    SetInstallation({});
    SetPathList("");
  }

  // Runs the Design Entry step; inside the dialog the type is chosen and
  // OK pressed, as a user would.
  void EnterDesign(const char* option) {
    EnterDesignWith([option](DENT01F* dialog) {
      QTest::mouseClick(dialog->findChild<QRadioButton*>(QLatin1String(option)),
                        Qt::LeftButton);
    });
  }

  // The same with the design file clicked in the list.
  void EnterListedDesign(const std::string& name) {
    EnterDesignWith([&name](DENT01F* dialog) {
      QTest::mouseClick(
          dialog->findChild<QRadioButton*>(QStringLiteral("optSchematic")),
          Qt::LeftButton);
      auto* list =
          dialog->findChild<QListWidget*>(QStringLiteral("cmbFileList"));
      QListWidgetItem* found = nullptr;
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toByteArray().toStdString() ==
            name)
          found = list->item(i);
      ASSERT_NE(found, nullptr) << name << " is not listed";
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                        list->visualItemRect(found).center());
    });
  }

  void EnterDesignWith(const std::function<void(DENT01F*)>& choose) {
    bool seen = false;
    // The dialog lets events run while it loads, so it is looked for each
    // time the event loop turns until it is shown (or the step has ended).
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<DENT01F*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible())
        return;
      poll.stop();
      seen = true;
      choose(dialog);
      EXPECT_TRUE(
          dialog->findChild<QCheckBox*>(QStringLiteral("cbxStartCapOrNote"))
              ->isChecked());
      QTest::mouseClick(
          dialog->findChild<QPushButton*>(QStringLiteral("cmdOK")),
          Qt::LeftButton);
      if (dialog->isVisible())
        dialog->done(QDialog::Rejected);
    });
    poll.start();
    RunFlowHook(FlowAction::DesignEntry);
    poll.stop();
    EXPECT_TRUE(seen);
  }

  std::string project;
};

TEST_F(DesignEntryE2E, SchematicStartsScribaAndTypesTheOpenCommand) {
  const std::string typed = "{ENTER}SCH alu.1{ENTER}";
  standins->Set("scriba", "CLOSE_AFTER_KEYS",
                std::to_string(ParseKeyScript(typed).keystrokes));
  EnterDesign("optSchematic");
  EXPECT_TRUE(user.boxes.empty());
  ASSERT_TRUE(standins->WaitFor(test::ToolEnded("scriba")));
  const auto runs = RunsOf(standins->Runs(), "scriba");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].args.empty()) << "\"scriba \" has no argument";
  ASSERT_GE(runs[0].keys.size(), 2u);
  EXPECT_EQ(runs[0].keys.front(), "{ENTER}");
  EXPECT_EQ(runs[0].KeyText(), typed);
}

// Names are bytes: what the list shows is only how they look. The chosen
// name reaches KELT.INI and the status table as it lies on disk, and Scriba
// gets it typed as its characters, a bar within its key group.
struct NameCase {
  const char* name;
  std::string file;
  std::string typed; // as the stand-in window journals it, UTF-8
};
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class DesignNames : public DesignEntryE2E,
                    public testing::WithParamInterface<NameCase> {};

TEST_P(DesignNames, ReachFilesAndKeysAsTheyCame) {
  const NameCase& c = GetParam();
  dir.Write("Proj/SCH/" + c.file, "sheet");
  const std::string typed = "{ENTER}SCH " + c.typed + "{ENTER}";
  standins->Set("scriba", "CLOSE_AFTER_KEYS",
                std::to_string(ParseKeyScript(typed).keystrokes));
  EnterListedDesign(c.file);
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), c.file);
  EXPECT_NE(dir.Read("Proj/KELT.INI").find("design_name=" + c.file + "\r\n"),
            std::string::npos)
      << dir.Read("Proj/KELT.INI");
  ASSERT_TRUE(standins->WaitFor(test::ToolEnded("scriba")));
  const auto runs = RunsOf(standins->Runs(), "scriba");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].KeyText(), typed);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DesignNames,
    testing::Values(NameCase{"Latin1", "CAF\xC9.1", "CAF\xC3\x89.1"},
                    NameCase{"Utf8", "caf\xC3\xA9.1", "caf\xC3\xA9.1"},
                    NameCase{"Bar", "a|b.1", "a|b.1"}),
    [](const testing::TestParamInfo<NameCase>& row) {
      return std::string(row.param.name);
    });

TEST_F(DesignEntryE2E, VhdlWithoutSyntharOpensTheSourceInNotepadOnYes) {
  SetPathList(dir.MakeDir("empty-bin")); // synthar.exe is nowhere on PATH
  user.QueueAnswer(Answer::Yes);
  EnterDesign("optVHDL");
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text,
            "Synthar not found. Do you want to invoke Notepad?");
  ASSERT_TRUE(standins->WaitFor(test::ToolReady("notepad")));
  const auto runs = RunsOf(standins->Runs(), "notepad");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].args,
            std::vector<std::string>{JoinPath(project, "cpu.VHD")});
  EXPECT_TRUE(RunsOf(standins->Runs(), "synthar").empty());
  EXPECT_EQ(standins->KillRunning(), 1);
}

TEST_F(DesignEntryE2E, VhdlWithoutSyntharStartsNothingOnNo) {
  SetPathList(dir.MakeDir("empty-bin"));
  user.QueueAnswer(Answer::No);
  EnterDesign("optVHDL");
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_TRUE(standins->Runs().empty());
}

} // namespace
} // namespace kelt
