// The exploration window as a designer meets it on a 1280 by 800 screen, at
// the normal scale and at twice it (the test runs once per scale): at its
// own size every column shows whole after a run, the plot beside or below;
// the header's first click sorts a figure's better end first; a point
// clicked on the plot selects its row and a selected row rings its point;
// the switches are the ones, and by the captions, the options dialog
// offers; every control is named for a screen reader.
#include "ExploreWindowFixture.h"

#include "explore/EXPL01F.h"
#include "explore/ExplorePlot.h"
#include "implement/QRVW01F.h"
#include "platform/ProcessLauncher.h"
#include "project/ProjectStatus.h"

#include "tests/support/FindControl.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/WidgetChecks.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelt::test {
namespace {

// What the header itself asks for a section (its text and sort arrow).
class HeaderProbe : public QHeaderView {
public:
  static QSize Needed(const QHeaderView* header, int section) {
    return (header->*(&HeaderProbe::sectionSizeFromContents))(section);
  }
};

// What the table asks for a column's cells.
class TableProbe : public QTableView {
public:
  static int Needed(const QTableView* table, int column) {
    return (table->*(&TableProbe::sizeHintForColumn))(column);
  }
};

class ExploreWindowLayout : public ExploreWindowProject {
protected:
  // Eight variants with the two switches of the longest captions, run to
  // the end in the shown window.
  void RunEight(flow::EXPL01F& window) {
    standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "0.1");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Child<QSpinBox>(&window, "intPlacementFrom")->setValue(1);
    Child<QSpinBox>(&window, "intPlacementTo")->setValue(2);
    Child<QSpinBox>(&window, "intRoutingFrom")->setValue(3);
    Child<QSpinBox>(&window, "intRoutingTo")->setValue(3);
    Child<QComboBox>(&window, "cmbSwitch1")
        ->setCurrentText("Use Global Buffers For High Fanout Signals");
    Child<QComboBox>(&window, "cmbSwitch2")
        ->setCurrentText("Use KDEV-Performance");
    Child<QComboBox>(&window, "cmbEngine")->setCurrentText("local");
    Child<QSpinBox>(&window, "intSlots")->setValue(4);
    ASSERT_EQ(Child<QLabel>(&window, "lblCount")->text().toStdString(),
              "8 variants, 4 at once");
    Child<QPushButton>(&window, "cmdStart")->click();
    ASSERT_TRUE(user.boxes.empty()) << user.boxes.front().text;
    ASSERT_EQ(Child<QLabel>(&window, "lblProgress")->text().toStdString(),
              "8 of 8 done");
    QCoreApplication::processEvents();
  }

  // Brings the plot into view: beside the table on a large screen, on the
  // other tab on a small one.
  static flow::ExplorePlot* ShowPlot(flow::EXPL01F& window) {
    auto* plot = Child<flow::ExplorePlot>(&window, "chtVariants");
    if (auto* tabs = window.findChild<QTabWidget*>("tabResults")) {
      tabs->setCurrentIndex(1);
      QCoreApplication::processEvents();
    }
    return plot;
  }

  static int VariantOfRow(QTableWidget* table, int row) {
    return table->item(row, 0)->data(Qt::DisplayRole).toInt();
  }
  static int SelectedVariant(QTableWidget* table) {
    const QList<QTableWidgetItem*> items = table->selectedItems();
    return items.isEmpty() ? 0 : VariantOfRow(table, items.front()->row());
  }
};

// The scale the run asked for: each registration of the tests sets
// QT_SCALE_FACTOR, 0 when it did not.
double AskedScale() {
  const char* scale = std::getenv("QT_SCALE_FACTOR");
  return scale != nullptr ? std::atof(scale) : 0.0;
}

TEST_F(ExploreWindowLayout, EveryColumnShowsWholeAtTheWindowsOwnSize) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // The screen the test is about: 1280 by 800 device pixels.
  EXPECT_DOUBLE_EQ(screen->devicePixelRatio(), AskedScale());
  ASSERT_EQ(screen->geometry().size() * screen->devicePixelRatio(),
            QSize(1280, 800));

  flow::EXPL01F window(KELT_PROGRAM);
  RunEight(window);
  EXPECT_TRUE(screen->availableGeometry().contains(window.frameGeometry()))
      << "window " << window.frameGeometry().width() << "x"
      << window.frameGeometry().height();

  auto* table = Child<QTableWidget>(&window, "tblResults");
  ASSERT_EQ(table->rowCount(), 8);
  QHeaderView* header = table->horizontalHeader();
  const QFontMetrics cellFont(table->font());
  for (int c = 0; c < table->columnCount(); ++c) {
    const std::string name =
        table->horizontalHeaderItem(c)->toolTip().toStdString();
    EXPECT_GE(header->sectionSize(c), HeaderProbe::Needed(header, c).width())
        << name << ": header elided";
    EXPECT_GE(header->sectionSize(c), TableProbe::Needed(table, c))
        << name << ": a cell elided";
    for (int row = 0; row < table->rowCount(); ++row) {
      const QString text = table->item(row, c)->text();
      EXPECT_LE(cellFont.horizontalAdvance(text), header->sectionSize(c))
          << name << " row " << row << ": '" << text.toStdString() << "'";
    }
  }
  // The last column, Best, ends inside the table: nothing to scroll to.
  const int last = table->columnCount() - 1;
  EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last),
            table->viewport()->width());
  EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
  // Every row there without scrolling at the normal scale.
  if (AskedScale() == 1.0) {
    EXPECT_EQ(table->verticalScrollBar()->maximum(), 0);
  }

  // Beside the table where the screen has room for both, else a tab.
  EXPECT_EQ(window.findChild<QTabWidget*>("tabResults") == nullptr,
            AskedScale() == 1.0);
  auto* plot = ShowPlot(window);
  EXPECT_TRUE(plot->isVisible());
  EXPECT_GE(plot->width(), 200);
  EXPECT_GE(plot->height(), 120);
  for (QWidget* w : window.findChildren<QWidget*>())
    if (w->isVisible() && w != plot && w != table &&
        !w->inherits("QSplitterHandle") && w->parentWidget() == &window) {
      EXPECT_TRUE(window.rect().contains(w->geometry()))
          << w->objectName().toStdString() << " outside the window";
    }
}

TEST_F(ExploreWindowLayout, FiguresSortTheirBetterEndFirstAndThePlotSelects) {
  flow::EXPL01F window(KELT_PROGRAM);
  RunEight(window);
  auto* table = Child<QTableWidget>(&window, "tblResults");
  QHeaderView* header = table->horizontalHeader();
  auto column = [table](const char* name) {
    for (int c = 0; c < table->columnCount(); ++c)
      if (table->horizontalHeaderItem(c)->toolTip() == QLatin1String(name))
        return c;
    ADD_FAILURE() << "no column " << name;
    return 0;
  };
  auto clickHeader = [header](int c) {
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2,
               header->height() / 2));
  };
  auto figure = [table](int row, int c) {
    return table->item(row, c)->data(Qt::DisplayRole).toDouble();
  };
  const int fmax = column("Fmax MHz");
  const int clbs = column("CLBs");
  clickHeader(fmax);
  for (int row = 1; row < table->rowCount(); ++row)
    EXPECT_GE(figure(row - 1, fmax), figure(row, fmax)) << "highest first";
  EXPECT_GT(figure(0, fmax), figure(table->rowCount() - 1, fmax));
  clickHeader(clbs);
  for (int row = 1; row < table->rowCount(); ++row)
    EXPECT_LE(figure(row - 1, clbs), figure(row, clbs)) << "fewest first";

  // The front on the plot: none of its variants beaten on both figures by
  // any other variant, every other variant beaten by one.
  auto* plot = ShowPlot(window);
  const std::vector<int> front = plot->FrontVariants();
  ASSERT_FALSE(front.empty());
  auto values = [&](int variant) {
    for (int row = 0; row < table->rowCount(); ++row)
      if (VariantOfRow(table, row) == variant)
        return std::pair{figure(row, fmax), figure(row, clbs)};
    return std::pair{0.0, 0.0};
  };
  for (int row = 0; row < table->rowCount(); ++row) {
    const int v = VariantOfRow(table, row);
    const auto [f, c] = values(v);
    bool beaten = false;
    for (int other = 1; other <= 8; ++other) {
      const auto [of, oc] = values(other);
      beaten = beaten || (of >= f && oc <= c && (of > f || oc < c));
    }
    const bool onFront =
        std::find(front.begin(), front.end(), v) != front.end();
    EXPECT_NE(beaten, onFront) << "variant " << v;
  }

  // A click on each front variant's point selects its row; selecting a row
  // rings its point.
  for (int v : front) {
    const std::optional<QPoint> at = plot->PointOf(v);
    ASSERT_TRUE(at.has_value()) << v;
    QTest::mouseClick(plot->viewport(), Qt::LeftButton, {}, *at);
    EXPECT_EQ(SelectedVariant(table), v);
  }
  const int dominated = [&] {
    for (int v = 1; v <= 8; ++v)
      if (std::find(front.begin(), front.end(), v) == front.end() &&
          plot->PointOf(v))
        return v;
    return 0;
  }();
  if (dominated != 0) {
    QTest::mouseClick(plot->viewport(), Qt::LeftButton, {},
                      *plot->PointOf(dominated));
    EXPECT_EQ(SelectedVariant(table), dominated);
  }
  table->selectRow(table->rowCount() - 1);
  EXPECT_EQ(plot->Selected(), VariantOfRow(table, table->rowCount() - 1));
}

TEST_F(ExploreWindowLayout,
       SwitchesAsTheOptionsDialogOffersThemAndNamedControls) {
  for (const char* family : {"QF1400", "QF1200A", "QF1100"}) {
    ProjectStatus(STATUS_FAMILY, family);
    // The check boxes the options dialog lets the user turn, by caption.
    QRVW01F options;
    QStringList offered;
    for (QCheckBox* box : options.findChildren<QCheckBox*>())
      if (box->isEnabled())
        offered << box->text();
    offered.sort();
    flow::EXPL01F window(KELT_PROGRAM);
    for (const char* name : {"cmbSwitch1", "cmbSwitch2"}) {
      auto* box = Child<QComboBox>(&window, name);
      QStringList listed;
      for (int i = 1; i < box->count(); ++i)
        listed << box->itemText(i);
      listed.sort();
      EXPECT_EQ(listed, offered) << family << " " << name;
      EXPECT_EQ(box->itemText(0), "(none)");
    }
  }

  flow::EXPL01F window(KELT_PROGRAM);
  for (QWidget* w : window.findChildren<QWidget*>()) {
    const bool control =
        qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLineEdit*>(w) ||
        qobject_cast<QTableWidget*>(w) || qobject_cast<flow::ExplorePlot*>(w);
    // The inner parts of spin boxes, combo boxes and the table are theirs.
    bool inner = false;
    for (QWidget* p = w->parentWidget(); p != nullptr && p != &window;
         p = p->parentWidget())
      inner = inner || qobject_cast<QAbstractSpinBox*>(p) ||
              qobject_cast<QComboBox*>(p) ||
              qobject_cast<QAbstractItemView*>(p);
    if (!control || inner)
      continue;
    EXPECT_FALSE(w->objectName().isEmpty()) << w->metaObject()->className();
    EXPECT_FALSE(w->accessibleName().isEmpty())
        << w->objectName().toStdString();
  }
  // A combo box reads its label by relation on this desktop and names the
  // choice; its own name is its label's words.
  EXPECT_EQ(Child<QComboBox>(&window, "cmbSwitch1")->accessibleName(),
            "Switches on and off");
  EXPECT_EQ(Child<QComboBox>(&window, "cmbSwitch2")->accessibleName(),
            "Second switch");
  EXPECT_EQ(AccessibleName(Child<QTableWidget>(&window, "tblResults")),
            "Variants");
  EXPECT_EQ(AccessibleName(Child<QWidget>(&window, "chtVariants")),
            "Plot of the variants");
  EXPECT_EQ(LabelsNotReadAsShown(&window), std::vector<std::string>{});
  EXPECT_EQ(MnemonicClashes(&window), std::vector<std::string>{});
}

} // namespace
} // namespace kelt::test
