// The plan dialog of Bring Up to Date: one row per step of the design with
// its action and reason, Run as the default only when something runs.
#include "update/UPDT01F.h"

#include "tests/support/FindControl.h"

#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace kelt::flow {
namespace {

// Checks the plan dialog from outside, through its named child widgets, without showing it or
// running its event loop. Step builds one entry of a plan by hand, so the tests choose verdicts
// and reasons freely and no real design is examined. Its node is a pointer to what NodeOf returns,
// not a copy. One test compares the table's rows and the default button, the other the dialog
// result after a click.
PlannedStep Step(UpdateStage step, Verdict verdict, const std::string& reason) {
  PlannedStep p;
  p.node = &NodeOf(step);
  p.verdict = verdict;
  p.reason = reason;
  return p;
}

TEST(UPDT01F, ListsTheDesignsStepsWithWhatHappensAndWhy) {
  struct Case {
    const char* what;
    std::vector<PlannedStep> plan;
    std::vector<std::string> rows; // "Step|action|why"
    const char* defaultButton;
  };
  // Four steps go into the first plan but two rows are expected: steps that are not applicable or
  // not asked for get no row. The netlist step is listed as "Functional Simulation". One step to
  // run is enough to make cmdRun the default; with none it is cmdCancel.
  const std::vector<Case> cases = {
      {"a schematic with a stale netlist",
       {Step(UpdateStage::Netlist, Verdict::OutOfDate,
             "out of date: COUNTER.1 changed (content) after snl.log was "
             "made"),
        Step(UpdateStage::Synthesis, Verdict::NotApplicable, "not applicable"),
        Step(UpdateStage::Implementation, Verdict::UpToDate, "up to date"),
        Step(UpdateStage::Download, Verdict::NotAsked, "not asked for")},
       {"Functional Simulation|run|out of date: COUNTER.1 changed (content) "
        "after snl.log was made",
        "Implementation|skip|up to date"},
       "cmdRun"},
      {"everything up to date",
       {Step(UpdateStage::Implementation, Verdict::UpToDate, "up to date")},
       {"Implementation|skip|up to date"},
       "cmdCancel"},
  };
  for (const Case& c : cases) {
    UPDT01F dialog(c.plan);
    EXPECT_EQ(dialog.windowTitle(), "Bring Up to Date");
    auto* table = kelt::test::Child<QTableWidget>(&dialog, "lstPlan");
    // An assertion, not an expectation, because the lines below dereference the pointer.
    ASSERT_NE(table, nullptr);
    std::vector<std::string> rows;
    for (int r = 0; r < table->rowCount(); ++r)
      rows.push_back((table->item(r, 0)->text() + "|" +
                      table->item(r, 1)->text() + "|" +
                      table->item(r, 2)->text())
                         .toStdString());
    EXPECT_EQ(rows, c.rows) << c.what;
    auto* button = kelt::test::Child<QPushButton>(&dialog, c.defaultButton);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isDefault()) << c.what;
  }
}

TEST(UPDT01F, RunAcceptsAndCancelRejects) {
  for (const char* name : {"cmdRun", "cmdCancel"}) {
    // A new dialog for each button, so the result of one click cannot carry over to the next.
    UPDT01F dialog(
        {Step(UpdateStage::Netlist, Verdict::OutOfDate, "out of date: x")});
    kelt::test::Child<QPushButton>(&dialog, name)->click();
    EXPECT_EQ(dialog.result(), std::string(name) == "cmdRun"
                                   ? QDialog::Accepted
                                   : QDialog::Rejected)
        << name;
  }
}

} // namespace
} // namespace kelt::flow
