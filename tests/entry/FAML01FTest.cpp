// The Select Family window offscreen: its controls, its two rows, and the
// dialog runner it installs for SelectFamily.
#include "entry/FAML01F.h"

#include "core/Environment.h"
#include "core/Help.h"
#include "core/StartupHooks.h"
#include "entry/DeviceData.h"
#include "project/ProjectStatus.h"
#include "tests/support/Environment.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/WidgetChecks.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelt::test {
namespace {

// Drives the family window through its object names and its Option, Load and State members, first
// as a plain widget, then by keys and at last through SelectFamily. Find looks a control up by
// type and name; when it is missing, it records a failure that lists the names present and returns
// null without ending the test. Help viewer, help path, dialog runner and installation are
// process-wide, so the tests that set them put empty ones back at their end.
template <typename T> T* Find(const QWidget& form, const QString& name) {
  T* child = form.findChild<T*>(name);
  if (!child) {
    QStringList names;
    for (const QObject* o : form.findChildren<QObject*>())
      if (!o->objectName().isEmpty())
        names << o->objectName();
    ADD_FAILURE() << "no " << name.toStdString() << " among "
                  << names.join(", ").toStdString();
  }
  return child;
}

TEST(FAML01FTest, ControlsCaptionsAndRows) {
  FAML01F form;
  EXPECT_EQ(form.windowTitle(), "Select Family");
  QLabel* label = Find<QLabel>(form, "Mh3dLabel1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Please select a family:");
  // Positions are compared below, so the form is sized and shown first; until then a layout need
  // not have placed the options.
  form.adjustSize();
  form.show();
  for (int i = 0; i < kFamilyCount; ++i) {
    QRadioButton* option =
        Find<QRadioButton>(form, QString("ObtFamily_%1").arg(i));
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->text(), kFamilyNames[i]);
    EXPECT_EQ(option->accessibleName(), kFamilyNames[i]);
    EXPECT_EQ(option->isChecked(), i == 3) << i; // QF1400 when created
    // Four in the first row, three in the second, left to right.
    EXPECT_EQ(option->y(), form.Option(i < 4 ? 0 : 4)->y()) << i;
    // Options 0 and 4 open a row and have no left neighbour; option 5 is compared with 4, option 3
    // with 2.
    if (i % 4 != 0) {
      EXPECT_GT(option->x(), form.Option(i - 1)->x()) << i;
    }
  }
  EXPECT_GT(form.Option(4)->y(), form.Option(0)->y());
  EXPECT_EQ(form.Option(4)->x(), form.Option(0)->x());
  for (const auto& [name, caption] :
       {std::pair{"cmdOK", "&OK"}, std::pair{"cmdCancel", "&Cancel"},
        std::pair{"cmdHelp", "&Help"}}) {
    QPushButton* button = Find<QPushButton>(form, name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), caption);
  }
}

TEST(FAML01FTest, OneOptionAtATimeAndTheStateRoundTrip) {
  FAML01F form;
  form.Load({1, false});
  EXPECT_FALSE(form.Option(6)->isEnabled());
  EXPECT_TRUE(form.Option(1)->isChecked());
  // A click takes the user's path, so the exclusive group itself has to release option 1. State
  // must then give the new choice together with the flag as it was loaded.
  form.Option(5)->click();
  EXPECT_FALSE(form.Option(1)->isChecked());
  const FamilyDialogState state = form.State();
  EXPECT_EQ(state.selected, 5);
  EXPECT_FALSE(state.epldEnabled);
}

// The keyboard: the focus starts on the selected family, arrows would move
// it inside the group, Tab leaves for the buttons; Enter is OK, Escape
// Cancel.
struct FamilyKeyCase {
  const char* name;
  int selected; // -1: as created
  int key;
  const char* focusAtStart;
  int result;
};

class FamilyKeys : public ::testing::TestWithParam<FamilyKeyCase> {};

TEST_P(FamilyKeys, FocusStartsOnTheSelectedFamily) {
  const FamilyKeyCase& c = GetParam();
  FAML01F form;
  // With -1 Load is left out, so the focus has to come from the form's own initial choice, option
  // 3.
  if (c.selected >= 0)
    form.Load({c.selected, true});
  const std::vector<std::string> focus = FocusWithTab(&form, 1);
  EXPECT_EQ(focus[0], c.focusAtStart);
  EXPECT_EQ(focus[1], "cmdOK");
  QPushButton* ok = Find<QPushButton>(form, "cmdOK");
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(LabelsNotReadAsShown(&form), std::vector<std::string>{});
  // The key goes in last because it closes the form; result() then tells Accepted from Rejected,
  // which the hidden window alone would not.
  PressKey(&form, c.key);
  EXPECT_EQ(form.result(), c.result);
  EXPECT_FALSE(form.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FamilyKeys,
    ::testing::Values(FamilyKeyCase{"AsCreatedEnter", -1, Qt::Key_Return,
                                    "ObtFamily_3", QDialog::Accepted},
                      FamilyKeyCase{"QF1700Enter", 5, Qt::Key_Enter,
                                    "ObtFamily_5", QDialog::Accepted},
                      FamilyKeyCase{"QF1100Escape", 0, Qt::Key_Escape,
                                    "ObtFamily_0", QDialog::Rejected}),
    [](const ::testing::TestParamInfo<FamilyKeyCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

TEST(FAML01FTest, HelpOpensContext402) {
  std::vector<int> contexts;
  SetHelpFilePath("/opt/kelt/kelt.HLP");
  SetHelpViewer([&](const std::string&, int command, int context) {
    EXPECT_EQ(command, HELP_CONTEXT);
    contexts.push_back(context);
  });
  FAML01F form;
  Find<QPushButton>(form, "cmdHelp")->click();
  // The viewer writes to a local vector by reference, so it is taken out before the test returns.
  SetHelpViewer({});
  SetHelpFilePath("");
  EXPECT_EQ(contexts, std::vector<int>{402});
}

// SelectFamily through the installed window: the user picks QF1520 and OKs.
TEST(FAML01FTest, InstalledDialogServesSelectFamily) {
  const RecordingUserPort user;
  kelt::test::SetEnvironment("KDEV", "/opt/kdev");
  InstallationDirectories dirs;
  dirs.kdevLibrary = "/opt/kdev/unified";
  SetInstallation(dirs);
  ProjectStatus(STATUS_FAMILY, "QF1100");
  QWidget main;
  InstallFamilyDialog(&main);
  bool sawQF1100 = false;
  // SelectFamily blocks while the window is up. The timer is queued first and fires inside the
  // dialog's event loop, where it plays the user.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<FAML01F*>(QApplication::activeModalWidget());
    // A failed assertion here leaves the lambda, not the test.
    ASSERT_NE(dialog, nullptr);
    // Read before the click below unchecks it: the family from the project status must already be
    // selected when the window opens.
    sawQF1100 = dialog->Option(0)->isChecked();
    dialog->Option(4)->click();
    Find<QPushButton>(*dialog, "cmdOK")->click();
  });
  EXPECT_EQ(SelectFamily(), "QF1520");
  EXPECT_TRUE(sawQF1100);
  EXPECT_EQ(user.beeps, 1);
  SetFamilyDialogRunner({});
  SetInstallation({});
  kelt::test::UnsetEnvironment("KDEV");
}

} // namespace
} // namespace kelt::test
