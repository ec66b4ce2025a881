// The exploration window on the real launcher: the variants are the real
// program in their copies on the demo installation (offscreen, no display
// for the variants), the table follows them, Stop ends them, Adopt takes the
// chosen one back.
#include "ExploreWindowFixture.h"

#include "explore/EXPL01F.h"
#include "explore/ExplorePlot.h"
#include "platform/ProcessLauncher.h"
#include "project/ProjectStatus.h"

#include "tests/support/FindControl.h"
#include "tests/support/RecordingUserPort.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace kelt::test {
namespace {

// The column whose header reads the name (on one line, as its tip says).
int ColumnNamed(QTableWidget* table, const char* name) {
  QStringList names;
  for (int c = 0; c < table->columnCount(); ++c) {
    names << table->horizontalHeaderItem(c)->toolTip();
    if (names.back() == QLatin1String(name))
      return c;
  }
  ADD_FAILURE() << "no column " << name << "; found "
                << names.join(", ").toStdString();
  return 0;
}

class ExploreWindow : public ExploreWindowProject {
protected:
  // The text of a cell of the variant's row, in the column of that name.
  static std::string Text(QTableWidget* table, int variant, const char* name) {
    return Text(table, variant, ColumnNamed(table, name));
  }
  static std::string Text(QTableWidget* table, int variant, int column) {
    for (int row = 0; row < table->rowCount(); ++row)
      if (table->item(row, 0)->data(Qt::DisplayRole).toInt() == variant)
        return table->item(row, column)->text().toStdString();
    return "no row for variant " + std::to_string(variant);
  }
};

TEST_F(ExploreWindow, CountsRunsRanksAndAdopts) {
  standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "0.2");
  flow::EXPL01F window(KELT_PROGRAM);
  Child<QSpinBox>(&window, "intPlacementFrom")->setValue(1);
  Child<QSpinBox>(&window, "intPlacementTo")->setValue(2);
  Child<QSpinBox>(&window, "intRoutingFrom")->setValue(3);
  Child<QSpinBox>(&window, "intRoutingTo")->setValue(3);
  // The switches by the options dialog's captions.
  Child<QComboBox>(&window, "cmbSwitch1")
      ->setCurrentText("Merge Flipflops Into I/O");
  Child<QComboBox>(&window, "cmbEngine")->setCurrentText("local");
  Child<QSpinBox>(&window, "intSlots")->setValue(2);
  EXPECT_EQ(Child<QLabel>(&window, "lblCount")->text().toStdString(),
            "4 variants, 2 at once");
  // Reversed: nothing to start.
  Child<QSpinBox>(&window, "intRoutingFrom")->setValue(4);
  EXPECT_FALSE(Child<QPushButton>(&window, "cmdStart")->isEnabled());
  EXPECT_NE(Child<QLabel>(&window, "lblCount")
                ->text()
                .toStdString()
                .find("lower effort first"),
            std::string::npos);
  Child<QSpinBox>(&window, "intRoutingFrom")->setValue(3);

  Child<QPushButton>(&window, "cmdStart")->click();
  ASSERT_TRUE(user.boxes.empty()) << user.boxes.front().text;
  auto* table = Child<QTableWidget>(&window, "tblResults");
  ASSERT_EQ(table->rowCount(), 4);
  for (int v = 1; v <= 4; ++v)
    EXPECT_EQ(Text(table, v, "State"), "ok") << v;
  // Variant 4: the most placement effort with MergeFFIO on.
  const int bestColumn = ColumnNamed(table, "Best");
  EXPECT_EQ(Text(table, 4, "Merge Flipflops Into I/O"), "on");
  EXPECT_EQ(Text(table, 4, bestColumn), "best");
  EXPECT_EQ(Text(table, 1, bestColumn), "");
  // Sorting by the frequency puts the best first.
  table->sortItems(ColumnNamed(table, "Fmax MHz"), Qt::DescendingOrder);
  EXPECT_EQ(table->item(0, 0)->data(Qt::DisplayRole).toInt(), 4);
  // Ranked by CLBs (fewer is better) the least placement effort with
  // MergeFFIO on is the best.
  Child<QComboBox>(&window, "cmbRank")->setCurrentText("CLBs");
  EXPECT_EQ(Text(table, 4, bestColumn), "");
  EXPECT_EQ(Text(table, 2, bestColumn), "best");

  auto* adopt = Child<QPushButton>(&window, "cmdAdopt");
  EXPECT_FALSE(adopt->isEnabled());
  for (int row = 0; row < table->rowCount(); ++row)
    if (table->item(row, 0)->data(Qt::DisplayRole).toInt() == 4)
      table->selectRow(row);
  ASSERT_TRUE(adopt->isEnabled());
  adopt->click();
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].icon, Icon::Information) << user.boxes[0].text;
  // The plot stars the adopted variant.
  EXPECT_EQ(Child<flow::ExplorePlot>(&window, "chtVariants")->Adopted(), 4);
  EXPECT_EQ(ReadAll(project + "/COUNTER.OUT"),
            ReadAll(project + "/explore/4/COUNTER.OUT"));
  EXPECT_NE(ReadAll(project + "/KELT.INI").find("MergeFFIO=1"),
            std::string::npos);
}

TEST_F(ExploreWindow, StopEndsEveryVariant) {
  // Far longer than the test needs, so a variant that ends early was ended by Stop.
  standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "60");
  const auto before = ProjectFiles(project);
  flow::EXPL01F window(KELT_PROGRAM);
  // Only placement is narrowed, to one value; the routing range keeps the window's initial values
  // and supplies the four variants.
  Child<QSpinBox>(&window, "intPlacementFrom")->setValue(2);
  Child<QSpinBox>(&window, "intPlacementTo")->setValue(2);
  Child<QComboBox>(&window, "cmbEngine")->setCurrentText("local");
  Child<QSpinBox>(&window, "intSlots")->setValue(4);
  auto* stop = Child<QPushButton>(&window, "cmdStop");
  EXPECT_FALSE(stop->isEnabled());
  // Stop once all four run.
  QObject::connect(&window, &flow::EXPL01F::ProgressShown, &window, [&] {
    int running = 0;
    for (const flow::VariantResult& r : window.Results())
      running += r.progress.state == flow::VariantState::Running;
    if (running == 4 && stop->isEnabled())
      stop->click();
  });
  Child<QPushButton>(&window, "cmdStart")->click();
  for (const flow::VariantResult& r : window.Results())
    EXPECT_EQ(r.progress.state, flow::VariantState::Stopped)
        << r.variant.number;
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_TRUE(Child<QPushButton>(&window, "cmdStart")->isEnabled());
  EXPECT_EQ(ProcessesIn(project + "/explore"), std::vector<std::string>{});
  // A stopped exploration must leave the project's files as they were before Start.
  EXPECT_EQ(ProjectFiles(project), before);
}

} // namespace
} // namespace kelt::test
