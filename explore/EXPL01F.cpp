// The exploration window's widgets.
#include "EXPL01F.h"

#include "ExplorePlot.h"

#include "flow/FlowMonitor.h"

#include "core/Help.h"
#include "core/UserPort.h"
#include "implement/QRVW01M.h"
#include "project/ProjectIni.h"
#include "project/ProjectStatus.h"
#include "ui/HelpKeys.h"
#include "ui/WindowUtilities.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelt::flow {
namespace {

// Cuts blanks at the end only: "QF1400  " becomes "QF1400", while leading blanks stay. A text of
// blanks alone comes back empty.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

QSpinBox* Effort(const char* name, int value, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  // The range goes in before the value, so a starting effort outside the limits is pulled to the
  // nearer one.
  box->setRange(kEffortMinimum, kEffortMaximum);
  box->setValue(value);
  return box;
}

// The switches the family's options dialog offers, by its captions; each
// item's data is the option's name.
QComboBox* SwitchBox(const char* name, const std::vector<SwitchOffer>& offers,
                     QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  // The first entry carries kNoSwitch as its data as well, so ReadControls can read the data of
  // whichever entry is chosen without a special case for "none".
  box->addItem(QString::fromLatin1(kNoSwitch), QString::fromLatin1(kNoSwitch));
  for (const SwitchOffer& offer : offers)
    box->addItem(QString::fromStdString(offer.caption),
                 QString::fromStdString(offer.name));
  // Long captions: the box stays narrow, its list shows them whole.
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(14);
  return box;
}

// The entries stand in the order of figures.figures, so an index of the box is also an index into
// the figure table. The rank and the plot axes rely on this; sorting or filtering the entries here
// would break them.
QComboBox* FigureBox(const char* name, const FigureTable& figures, int current,
                     QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (const FigurePattern& f : figures.figures)
    box->addItem(QString::fromStdString(f.name));
  box->setCurrentIndex(current);
  return box;
}

// An item that sorts by its number where it has one.
QTableWidgetItem* Item(const ResultCell& cell) {
  auto* item = new QTableWidgetItem;
  // The number is stored as a number, not as text, because the table compares the display data
  // when it sorts: 9 then comes before 10, where the texts would put "10" first.
  if (cell.number)
    item->setData(Qt::DisplayRole, *cell.number);
  else
    item->setText(QString::fromStdString(cell.text));
  if (!cell.tip.empty())
    item->setToolTip(QString::fromStdString(cell.tip));
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

// The results' header: room for the sort arrow where it is shown, as the
// style takes it from the label there (half the header's height and two
// margins), instead of the header's full height beside every section, which
// many-line captions would make far too wide.
class ResultsHeader final : public QHeaderView {
public:
  explicit ResultsHeader(QWidget* parent)
      : QHeaderView(Qt::Horizontal, parent) {
    // A header made by hand is not clickable by default, unlike the one a table brings along.
    // Without this, clicks on it would not sort.
    setSectionsClickable(true);
    setHighlightSections(true);
  }

protected:
  QSize sectionSizeFromContents(int section) const override {
    QSize size = QHeaderView::sectionSizeFromContents(section);
    if (!isSortIndicatorShown())
      return size;
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin);
    // The base class has added the height and one margin to the width. With a width of 140, a
    // height of 60 and a margin of 4, this leaves 140 - 64 = 76; the sorted section then gets 30 +
    // 8 back and ends at 114.
    size.rwidth() -= size.height() + margin;
    if (section == sortIndicatorSection())
      size.rwidth() += size.height() / 2 + 2 * margin;
    return size;
  }
};

} // namespace

// Builds the window in a fixed order: the remembered settings first, then the widgets from them,
// then the connections, and last one FillTable and Refresh. Values set while building therefore
// reach no handler that would use a widget not yet made.
EXPL01F::EXPL01F(std::string keltProgram, QWidget* parent)
    : QDialog(parent), m_program(std::move(keltProgram)) {
  setObjectName("EXPL01F");
  setWindowTitle(QString::fromLatin1(kExploreTitle));
  setAccessibleName(QString::fromLatin1(kExploreTitle));
  const std::string ini = ProjectIniPath();
  std::vector<SettingProblem> unusable;
  // Settings that cannot be used are collected in unusable instead of stopping the window. Their
  // keys are kept for Start, their texts for the message the menu item shows.
  m_state = OpenExploreDialog(RememberedEngine(ini, &unusable));
  for (const SettingProblem& p : unusable) {
    m_unusable.push_back(p.key);
    m_unusableText += (m_unusableText.empty() ? "" : "\n") + p.text + ".";
    // Shown as written: the count line says why, and Start waits for a
    // licence text that can be used.
    if (p.key == "licenses")
      m_state.licenses = p.written;
  }
  // Taken after the licence text was put back as written, so that Start compares the user's
  // entries with what the window really showed at the beginning.
  m_openedState = m_state;
  if (!ReadFigureTable(ini, m_figures).empty())
    m_figures = DefaultFigureTable();
  const std::vector<SwitchOffer> offers =
      OfferedSwitches(ProjectStatus(STATUS_FAMILY), IniFamilyType());

  auto* form = new QGridLayout;
  // A label whose mnemonic moves to its control, the control read by the
  // label's words.
  auto label = [this](const char* name, const char* text, QWidget* buddy) {
    // The accessible name is the caption without its mnemonic and colon: "&Placement:" is read as
    // "Placement".
    auto* l = new QLabel(QString::fromLatin1(text), this);
    l->setObjectName(name);
    if (buddy != nullptr) {
      l->setBuddy(buddy);
      buddy->setAccessibleName(
          QString::fromLatin1(text).remove('&').remove(':'));
    }
    return l;
  };
  m_placementFrom = Effort("intPlacementFrom", m_state.placementFrom, this);
  m_placementTo = Effort("intPlacementTo", m_state.placementTo, this);
  m_routingFrom = Effort("intRoutingFrom", m_state.routingFrom, this);
  m_routingTo = Effort("intRoutingTo", m_state.routingTo, this);
  form->addWidget(label("lblPlacement", "&Placement:", m_placementFrom), 0, 0);
  form->addWidget(m_placementFrom, 0, 1);
  form->addWidget(label("lblPlacementTo", "to", m_placementTo), 0, 2);
  form->addWidget(m_placementTo, 0, 3);
  form->addWidget(label("lblRouting", "&Routing:", m_routingFrom), 1, 0);
  form->addWidget(m_routingFrom, 1, 1);
  form->addWidget(label("lblRoutingTo", "to", m_routingTo), 1, 2);
  form->addWidget(m_routingTo, 1, 3);
  m_switch1 = SwitchBox("cmbSwitch1", offers, this);
  m_switch2 = SwitchBox("cmbSwitch2", offers, this);
  form->addWidget(label("lblSwitches", "S&witches on and off:", m_switch1), 2,
                  0);
  form->addWidget(m_switch1, 2, 1, 1, 3);
  form->addWidget(m_switch2, 2, 4, 1, 2);

  // These names must follow the label calls above, which named both upper limits just "to". The
  // second switch box has no label of its own and would otherwise have no name.
  m_placementTo->setAccessibleName("Placement to");
  m_routingTo->setAccessibleName("Routing to");
  m_switch2->setAccessibleName("Second switch");

  // The engine beside the efforts, so the form keeps to three rows.
  m_engine = new QComboBox(this);
  m_engine->setObjectName("cmbEngine");
  m_engine->addItems({"local", "slurm"});
  // The box is not editable, so a remembered engine that is not in the list leaves the first
  // entry, "local", selected.
  m_engine->setCurrentText(QString::fromStdString(m_state.engine));
  m_slots = new QSpinBox(this);
  m_slots->setObjectName("intSlots");
  m_slots->setRange(0, 1024);
  // The special text replaces the lowest value: 0 is shown as "cores", and ReadControls still
  // passes on 0.
  m_slots->setSpecialValueText("cores");
  m_slots->setValue(m_state.slotCount);
  m_partition = new QLineEdit(QString::fromStdString(m_state.partition), this);
  m_partition->setObjectName("txtPartition");
  m_licenses = new QLineEdit(QString::fromStdString(m_state.licenses), this);
  m_licenses->setObjectName("txtLicenses");
  m_licenses->setPlaceholderText("qbuild:2");
  form->addWidget(label("lblEngine", "&Engine:", m_engine), 0, 4);
  form->addWidget(m_engine, 0, 5);
  form->addWidget(label("lblSlots", "At &once:", m_slots), 0, 6);
  form->addWidget(m_slots, 0, 7);
  form->addWidget(label("lblPartition", "P&artition:", m_partition), 1, 4);
  form->addWidget(m_partition, 1, 5);
  form->addWidget(label("lblLicenses", "&Licence:", m_licenses), 1, 6);
  form->addWidget(m_licenses, 1, 7);
  m_rank = FigureBox("cmbRank", m_figures, m_figures.rank, this);
  form->addWidget(label("lblRank", "&Best by:", m_rank), 2, 6);
  form->addWidget(m_rank, 2, 7);
  form->setColumnStretch(8, 1);

  m_count = new QLabel(this);
  m_count->setObjectName("lblCount");
  m_progress = new QLabel(this);
  m_progress->setObjectName("lblProgress");
  auto* lines = new QHBoxLayout;
  lines->addWidget(m_count);
  lines->addStretch();
  lines->addWidget(m_progress);

  m_table = new QTableWidget(this);
  m_table->setObjectName("tblResults");
  m_table->setAccessibleName("Variants");
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  // The header has to be in place before the connection below asks the table for it; a connection
  // made to the old header would be lost with it.
  m_table->setHorizontalHeader(new ResultsHeader(m_table));
  m_table->verticalHeader()->hide();
  m_table->setMinimumSize(240, 100);
  // The sorted column gets the arrow's room.
  connect(m_table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
          [this] { m_table->resizeColumnsToContents(); });
  // The plot with its axes' choice above it.
  auto* plotPane = new QWidget(this);
  plotPane->setObjectName("fraPlot");
  const PlotAxes axes = DefaultPlotAxes(m_figures);
  m_plotX = FigureBox("cmbPlotX", m_figures, axes.x, plotPane);
  m_plotY = FigureBox("cmbPlotY", m_figures, axes.y, plotPane);
  m_plot = new ExplorePlot(plotPane);
  m_plot->setObjectName("chtVariants");
  m_plot->setAccessibleName("Plot of the variants");
  m_plot->setMinimumSize(200, 110);
  m_plotX->setAccessibleName("Plot across");
  m_plotY->setAccessibleName("Plot up");
  auto* axesRow = new QHBoxLayout;
  axesRow->addWidget(label("lblPlotY", "Plot &Y:", m_plotY));
  axesRow->addWidget(m_plotY);
  axesRow->addWidget(label("lblPlotX", "against &X:", m_plotX));
  axesRow->addWidget(m_plotX);
  axesRow->addStretch();
  auto* plotLayout = new QVBoxLayout(plotPane);
  plotLayout->setContentsMargins(0, 0, 0, 0);
  plotLayout->addLayout(axesRow);
  plotLayout->addWidget(m_plot, 1);

  // Without a parent screen the primary one decides the size, and without any screen a fixed area
  // of 1280 by 800 does.
  const QScreen* screen = parent != nullptr && parent->screen() != nullptr
                              ? parent->screen()
                              : QGuiApplication::primaryScreen();
  const QRect area =
      screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
  const ExploreWindowSize size = WindowSizeFor(area.width(), area.height());
  if (size.plotBeside) {
    // The table a little wider than the plot.
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName("splResults");
    split->addWidget(m_table);
    split->addWidget(plotPane);
    split->setChildrenCollapsible(false);
    // The shares add up to the whole width: at 1000 the table gets 550 and the plot 450.
    // Multiplying before dividing keeps the integer division from giving 0.
    split->setSizes({size.width * 11 / 20, size.width * 9 / 20});
    m_results = split;
  } else {
    // Too small a screen for both: each gets the room in turn.
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("tabResults");
    tabs->addTab(m_table, "&Variants");
    tabs->addTab(plotPane, "&Graph");
    m_results = tabs;
  }
  m_results->setAccessibleName("Results");

  auto button = [this](const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(name);
    b->setAccessibleName(QString::fromLatin1(text).remove('&'));
    return b;
  };
  m_start = button("cmdStart", "&Start");
  m_stop = button("cmdStop", "S&top");
  m_adopt = button("cmdAdopt", "A&dopt");
  m_close = button("cmdClose", "&Close");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_start);
  buttons->addWidget(m_stop);
  buttons->addWidget(m_adopt);
  buttons->addStretch();
  buttons->addWidget(m_close);
  buttons->addWidget(MakeHelpButton(this, HELP_EXPLORE));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(lines);
  layout->addWidget(m_results, 1);
  layout->addLayout(buttons);
  resize(size.width, size.height);

  for (QSpinBox* box :
       {m_placementFrom, m_placementTo, m_routingFrom, m_routingTo, m_slots})
    connect(box, &QSpinBox::valueChanged, this, [this] { Refresh(); });
  for (QComboBox* box : {m_engine})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
  // Before a run the table's header shows the chosen switches.
  for (QComboBox* box : {m_switch1, m_switch2})
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      // Refresh comes first because it reads the boxes into m_state, from which FillTable takes
      // the switch columns. Once there is an exploration its own switches name the columns, so the
      // table need not change.
      Refresh();
      if (!m_exploration)
        FillTable();
    });
  connect(m_rank, &QComboBox::currentIndexChanged, this, [this] {
    // An empty box reports -1, which must not become an index into the figures. The rank decides
    // only which result counts as best, so the table is filled again without a Refresh.
    m_figures.rank = std::max(0, m_rank->currentIndex());
    FillTable();
  });
  for (QComboBox* box : {m_plotX, m_plotY})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { FillPlot(); });
  for (QLineEdit* edit : {m_partition, m_licenses})
    connect(edit, &QLineEdit::textChanged, this, [this] { Refresh(); });
  connect(m_table, &QTableWidget::itemSelectionChanged, this,
          [this] { Refresh(); });
  connect(m_plot, &ExplorePlot::VariantClicked, this,
          [this](int variant) { SelectVariant(variant); });
  connect(m_start, &QPushButton::clicked, this, [this] { Start(); });
  connect(m_stop, &QPushButton::clicked, this, [this] { Stop(); });
  connect(m_adopt, &QPushButton::clicked, this, [this] { Adopt(); });
  // The button goes through reject() like the Escape key, so the override there can keep the
  // window open during a run.
  connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
  // The timer is only set up here; Start lets it run for the length of a run.
  m_tick.setInterval(100);
  connect(&m_tick, &QTimer::timeout, this, [this] { Tick(); });
  FillTable();
  Refresh();
}

EXPL01F::~EXPL01F() = default;

// Gives an empty list before the first run and after a failed preparation, so callers need no test
// for a missing exploration.
std::vector<VariantResult> EXPL01F::Results() const {
  return m_exploration ? m_exploration->Results()
                       : std::vector<VariantResult>{};
}

// Copies the controls into m_state, which the texts, buttons and run setup are worked out from.
// The running flag is left alone, since it belongs to Start.
void EXPL01F::ReadControls() {
  m_state.placementFrom = m_placementFrom->value();
  m_state.placementTo = m_placementTo->value();
  m_state.routingFrom = m_routingFrom->value();
  m_state.routingTo = m_routingTo->value();
  m_state.switch1 = m_switch1->currentData().toString().toStdString();
  m_state.switch2 = m_switch2->currentData().toString().toStdString();
  m_state.engine = m_engine->currentText().toStdString();
  m_state.slotCount = m_slots->value();
  m_state.partition = m_partition->text().trimmed().toStdString();
  m_state.licenses = m_licenses->text().trimmed().toStdString();
  // 0 stands for no selection. A table can keep a current row after its selection is gone, so both
  // are checked before a number is taken.
  m_state.selectedVariant = 0;
  const int row = m_table->currentRow();
  if (row >= 0 && m_table->item(row, 0) != nullptr &&
      !m_table->selectedItems().isEmpty())
    m_state.selectedVariant =
        m_table->item(row, 0)->data(Qt::DisplayRole).toInt();
}

// Brings everything that depends on the controls or the results up to date, except the table's
// rows and the plot's points. It starts by reading the controls, so handlers can call it without
// preparing m_state.
void EXPL01F::Refresh() {
  ReadControls();
  m_count->setText(QString::fromStdString(CountText(m_state)));
  m_progress->setText(QString::fromStdString(ProgressText(Results())));
  const ExploreButtons b = Buttons(m_state, Results());
  m_start->setEnabled(b.start);
  m_stop->setEnabled(b.stop);
  m_adopt->setEnabled(b.adopt);
  m_close->setEnabled(b.close);
  // The choices are locked during a run because its setup was fixed at the start. The rank and the
  // plot axes are not in this list: they only change how results are shown.
  for (QWidget* w : std::initializer_list<QWidget*>{
           m_placementFrom, m_placementTo, m_routingFrom, m_routingTo,
           m_switch1, m_switch2, m_engine, m_slots, m_partition, m_licenses})
    w->setEnabled(!m_state.running);
  m_plot->Mark(m_state.selectedVariant, m_adopted);
}

std::vector<std::string> EXPL01F::TableSwitches() const {
  // After a run has been set up, the columns must match the switches its variants were made with,
  // even if the user has since chosen others in the boxes.
  if (m_exploration)
    return m_exploration->Setup().choice.switches;
  return DialogChoice(m_state).switches;
}

// Builds the whole table anew from the results and puts the selection back by variant number. It
// serves the first display, each step of a run, and changes of rank or switches.
void EXPL01F::FillTable() {
  const std::vector<VariantResult> results = Results();
  m_columns = ResultColumns(m_figures, TableSwitches());
  const int columns = static_cast<int>(m_columns.size());
  // Kept in a local because clearing the table drops the selection, and the selection signal then
  // runs Refresh, which sets m_state.selectedVariant to 0.
  const int selected = m_state.selectedVariant;
  // With sorting on, a row could move as soon as its cell in the sorted column is set, and the
  // remaining cells would land in another variant's row.
  m_table->setSortingEnabled(false);
  m_table->clear();
  m_table->setColumnCount(columns);
  for (int c = 0; c < columns; ++c) {
    const ResultColumn& column = m_columns[static_cast<std::size_t>(c)];
    auto* header = new QTableWidgetItem(QString::fromStdString(column.header));
    header->setToolTip(QString::fromStdString(column.name));
    header->setData(Qt::AccessibleTextRole,
                    QString::fromStdString(column.name));
    // The header's first click sorts the better end of a figure first.
    header->setData(Qt::InitialSortOrderRole, column.descendingFirst
                                                  ? Qt::DescendingOrder
                                                  : Qt::AscendingOrder);
    m_table->setHorizontalHeaderItem(c, header);
  }
  m_table->setRowCount(static_cast<int>(results.size()));
  // This is an index into results, not a variant number. It may be compared with row only while
  // the rows are still in the order of results.
  const int best = BestResult(results, m_figures);
  // One time is taken for all rows, so the elapsed times in one filling can be compared with each
  // other.
  const RunClock::time_point now = RunClock::now();
  for (int row = 0; row < static_cast<int>(results.size()); ++row) {
    const VariantResult& r = results[static_cast<std::size_t>(row)];
    for (int c = 0; c < columns; ++c) {
      QTableWidgetItem* item = Item(ResultCellOf(
          m_columns[static_cast<std::size_t>(c)], r, row == best, now));
      if (row == best) {
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
      }
      m_table->setItem(row, c, item);
    }
  }
  // Switching sorting on orders the rows at once. From here a row number says nothing about the
  // place in results, so the selected variant is looked up by the number in column 0.
  m_table->setSortingEnabled(true);
  for (int row = 0; row < m_table->rowCount(); ++row)
    if (m_table->item(row, 0)->data(Qt::DisplayRole).toInt() == selected &&
        selected != 0)
      m_table->selectRow(row);
  m_table->resizeColumnsToContents();
  FillPlot();
}

// Updates the elapsed times of running variants in place. A full FillTable every 100 ms would
// clear the selection and rebuild every cell; finished and waiting variants keep the value
// FillTable gave them.
void EXPL01F::Tick() {
  const std::vector<VariantResult> results = Results();
  const RunClock::time_point now = RunClock::now();
  for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
    const ResultColumn& column = m_columns[static_cast<std::size_t>(c)];
    if (column.kind != ColumnKind::Elapsed)
      continue;
    // Sorting stays off meanwhile, so the rows keep still under the pointer.
    const bool sorting = m_table->isSortingEnabled();
    // A changed cell in the sorted column would move its row at once, and the loop over row
    // numbers could then miss one row or meet another twice.
    m_table->setSortingEnabled(false);
    for (int row = 0; row < m_table->rowCount(); ++row) {
      // The rows may be sorted, so the variant is found by its number and not by its place in
      // results.
      const int variant = m_table->item(row, 0)->data(Qt::DisplayRole).toInt();
      for (const VariantResult& r : results)
        if (r.variant.number == variant &&
            r.progress.state == VariantState::Running)
          if (const ResultCell cell = ResultCellOf(column, r, false, now);
              cell.number)
            m_table->item(row, c)->setData(Qt::DisplayRole, *cell.number);
    }
    m_table->setSortingEnabled(sorting);
  }
  m_progress->setText(QString::fromStdString(ProgressText(results)));
}

void EXPL01F::FillPlot() {
  const PlotAxes axes{m_plotX->currentIndex(), m_plotY->currentIndex()};
  // A box without a choice gives -1; the axis then has an empty name instead of an access outside
  // the figure table.
  auto name = [this](int f) {
    return f >= 0 && f < static_cast<int>(m_figures.figures.size())
               ? m_figures.figures[static_cast<std::size_t>(f)].name
               : std::string();
  };
  m_plot->ShowPoints(PlotPoints(Results(), m_figures, axes), name(axes.x),
                     name(axes.y));
  m_plot->Mark(m_state.selectedVariant, m_adopted);
}

// Answers a click in the plot. Selecting the row fires the table's selection signal, and the
// Refresh behind it updates the buttons and the plot's mark. A number not in the table leaves the
// selection as it is.
void EXPL01F::SelectVariant(int variant) {
  for (int row = 0; row < m_table->rowCount(); ++row)
    if (m_table->item(row, 0)->data(Qt::DisplayRole).toInt() == variant) {
      m_table->selectRow(row);
      m_table->scrollToItem(m_table->item(row, 0));
    }
}

// Takes a run through its stages: check the engine, make the copies, run, show the outcome,
// remember the engine. Each way out after running was set has to clear it again, or the window
// could no longer be closed.
void EXPL01F::Start() {
  ReadControls();
  ExploreSetup setup;
  setup.project = Trimmed(ProjectStatus(STATUS_PROJECT));
  setup.design = Trimmed(ProjectStatus(STATUS_DESIGN_NAME));
  setup.family = Trimmed(ProjectStatus(STATUS_FAMILY));
  setup.keltProgram = m_program;
  setup.choice = DialogChoice(m_state);
  // DialogEngine also fills setup.engine, so it must come before the exploration is made from
  // setup. A refusal here leaves the results of an earlier run in place.
  if (const std::string problem = DialogEngine(m_state, setup.engine);
      !problem.empty()) {
    ShowBox(problem, Icon::Exclamation, Buttons::Ok, kExploreTitle);
    return;
  }
  // Replaces the earlier run together with its results, so the mark of an adopted variant is
  // dropped as well: its number would now point at a different variant.
  m_exploration = std::make_unique<Exploration>(setup);
  m_adopted = 0;
  // Set before the copies are made, so the controls are already locked and the window stays open
  // during that work.
  m_state.running = true;
  Refresh();
  std::string problem = m_exploration->Prepare();
  if (!problem.empty()) {
    m_state.running = false;
    // The exploration goes before Refresh, which then finds no results and works out the progress
    // text and buttons as if nothing had been started.
    m_exploration.reset();
    Refresh();
    ShowBox("The copies could not be made: " + problem +
                "\nThe project is unchanged.",
            Icon::Exclamation, Buttons::Ok, kExploreTitle);
    return;
  }
  FillTable();
  m_tick.start();
  // The callback uses this window and its exploration, so both must last until Run returns;
  // reject() sees to the window by refusing while running is set.
  problem = m_exploration->Run([this] {
    FillTable();
    Refresh();
    emit ProgressShown();
  });
  // Ticks end before the final filling. Running is cleared before Refresh, which reads it to
  // unlock the controls.
  m_tick.stop();
  m_state.running = false;
  FillTable();
  Refresh();
  if (problem.empty())
    problem = m_exploration->ResultsProblem();
  // The run's own problem takes precedence, and ResultsProblem is asked only when there was none.
  // Either one ends here, without remembering the engine.
  if (!problem.empty()) {
    ShowBox(problem, Icon::Stop, Buttons::Ok, kExploreTitle);
    return;
  }
  // The engine is remembered only after a run that went through. If "slots" was unusable and the
  // box opened at 0, a box still at 0 puts the key into leave, while one raised to 4 does not.
  if (!m_exploration->Stopped()) {
    // A setting KELT.INI holds that could not be used stays as written
    // unless the user chose it anew here.
    std::vector<std::string> leave;
    for (const std::string& key : m_unusable)
      if ((key == "slots" && m_state.slotCount == m_openedState.slotCount) ||
          (key == "licenses" && m_state.licenses == m_openedState.licenses))
        leave.push_back(key);
    RememberEngine(ProjectIniPath(), setup.engine, leave);
  }
}

// Holds the window open during a run, whether the user takes Close, Escape or the title bar. The
// window is a local object of the menu handler, so leaving would destroy it while Run still uses
// it.
void EXPL01F::reject() {
  if (!m_state.running)
    QDialog::reject();
}

// Only passes the request on. The flag, the timer and the table are put in order by Start once its
// call of Run has returned.
void EXPL01F::Stop() {
  if (m_exploration)
    m_exploration->Stop();
}

void EXPL01F::Adopt() {
  ReadControls();
  if (!m_exploration || m_state.selectedVariant == 0)
    return;
  // Project and design come from the run's setup and not from the current status, so a variant
  // goes back to the project it was made from.
  const ExploreSetup& setup = m_exploration->Setup();
  const std::string problem =
      AdoptVariant(setup.project, setup.design, m_state.selectedVariant);
  if (!problem.empty()) {
    ShowBox(problem, Icon::Exclamation, Buttons::Ok, kExploreTitle);
    return;
  }
  // Recorded only after success; when adopting fails, the mark stays on the variant adopted
  // before.
  m_adopted = m_state.selectedVariant;
  m_plot->Mark(m_state.selectedVariant, m_adopted);
  if (Monitor() != nullptr)
    Monitor()->Refresh();
  ShowBox("Variant " + std::to_string(m_state.selectedVariant) +
              " is now the project's implementation.",
          Icon::Information, Buttons::Ok, kExploreTitle);
}

void AddExploreMenuItem(QMenu* menu, QWidget* parent) {
  QAction* action = menu->addAction(QStringLiteral("&Explore..."));
  action->setObjectName("mnuToolsExplore");
  // The parent is the connection's context as well as the window's parent: the handler goes when
  // the parent is destroyed, and a null parent would leave the item without effect.
  QObject::connect(action, &QAction::triggered, parent, [parent] {
    // Checked at each click and not when the menu is built, since the design and family can change
    // in between.
    const std::string refusal =
        ExploreRefusal(ProjectStatus(STATUS_DESIGN_NAME),
                       Trimmed(ProjectStatus(STATUS_FAMILY)), IniFamilyType());
    if (!refusal.empty()) {
      ShowBox(refusal, Icon::Information, Buttons::Ok, kExploreTitle);
      return;
    }
    // A new window is made for each click, so results do not carry over from the last one. It is
    // built before the message below because its constructor finds the unusable settings.
    EXPL01F window(QCoreApplication::applicationFilePath().toStdString(),
                   parent);
    if (!window.UnusableSettings().empty())
      ShowBox(window.UnusableSettings() +
                  "\nIt is left as written; the window starts from the "
                  "defaults there.",
              Icon::Exclamation, Buttons::Ok, kExploreTitle);
    ShowDialog(parent, &window, true);
  });
}

} // namespace kelt::flow
