// History window form.
#include "HIST01F.h"

#include "FlowMonitor.h"
#include "WhatMadeThisHook.h"

#include "core/Help.h"
#include "core/Launcher.h"
#include "core/RunObserver.h"
#include "platform/DisplayText.h"
#include "record/StepRules.h"
#include "record/TimeText.h"
#include "ui/HelpKeys.h"
#include "ui/WindowUtilities.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

namespace kelt::flow {
namespace {

// Runs a dialog in which two filters, two paging buttons and a table all meet in Fill, which
// counts the matching runs, reads one page of them into m_rows and rebuilds the table from it.
// Table row r shows m_rows[r], so SelectedRun can turn the current row straight into a run, and
// the log and "What Made This?" actions both start from that run. A filter change goes back to
// offset 0, while paging moves m_offset and fills again. These labels must stay in the order of
// the cells array in Fill, which places its texts by position.
const char* const kColumns[] = {"Started",  "Step",     "Design", "Command",
                                "Ended",    "Result",   "Exit",   "Errors",
                                "Warnings", "Directory"};

// The tests run from least to most known: a run that never started says so, one that was not
// waited for or has not exited stays blank, and only then does exitCode count. With exitCode 11 a
// crashed run gives "signal 11", any other "11".
QString ExitText(const RunRow& run) {
  if (!run.startedOk)
    return QStringLiteral("not started");
  if (!run.waited || !run.exited)
    return {};
  return run.crashed ? QStringLiteral("signal %1").arg(run.exitCode)
                     : QString::number(run.exitCode);
}

// A negative count means there is none to show and leaves the cell blank, while 0 is shown as "0".
QString CountText(int count) {
  return count < 0 ? QString() : QString::number(count);
}

} // namespace

HIST01F::HIST01F(RunRecord& record, QWidget* parent)
    : QDialog(parent), m_record(record) {
  setObjectName("HIST01F");
  setWindowTitle("History");
  auto* grid = new QGridLayout(this);

  auto* stepCaption = new QLabel("&Step:", this);
  m_step = new QComboBox(this);
  m_step->setObjectName("cmbStep");
  // The item data carries the filter: -2 for no filter, -1 for runs of no step, 0 and up for the
  // chart's steps. Fill casts all but -2 straight to ChartStep, so ChartStep::None has to be -1.
  m_step->addItem("All steps", -2);
  for (int i = 0; i < kChartStepCount; ++i)
    m_step->addItem(StepTitle(static_cast<ChartStep>(i)), i);
  m_step->addItem(StepTitle(ChartStep::None), -1);
  stepCaption->setBuddy(m_step);
  m_step->setAccessibleName("Step");

  auto* resultCaption = new QLabel("&Result:", this);
  m_result = new QComboBox(this);
  m_result->setObjectName("cmbResult");
  // The data, not the label, is what Fill hands to the record: an empty string here, the result's
  // own text for the others.
  m_result->addItem("All results", QString());
  for (const char* result : {"ok", "failed", "left running"})
    m_result->addItem(result, QString::fromLatin1(result));
  resultCaption->setBuddy(m_result);
  m_result->setAccessibleName("Result");

  m_table = new QTableWidget(this);
  m_table->setObjectName("grdRuns");
  m_table->setAccessibleName("Runs");
  m_table->setColumnCount(static_cast<int>(std::size(kColumns)));
  QStringList headers;
  for (const char* column : kColumns)
    headers << QString::fromLatin1(column);
  m_table->setHorizontalHeaderLabels(headers);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->verticalHeader()->hide();
  m_table->horizontalHeader()->setStretchLastSection(true);

  m_count = new QLabel(this);
  m_count->setObjectName("lblCount");
  m_newer = new QPushButton("&Newer", this);
  m_newer->setObjectName("cmdNewer");
  m_older = new QPushButton("Ol&der", this);
  m_older->setObjectName("cmdOlder");

  m_log = new QPushButton("Open &Log", this);
  m_log->setObjectName("cmdLog");
  m_whatMade = new QPushButton("What &Made This?", this);
  m_whatMade->setObjectName("cmdWhatMade");
  m_whatMade->setVisible(WhatMadeThisOffered());
  auto* close = new QPushButton("&Close", this);
  close->setObjectName("cmdClose");
  close->setDefault(true);

  grid->addWidget(stepCaption, 0, 0);
  grid->addWidget(m_step, 0, 1);
  grid->addWidget(resultCaption, 0, 2);
  grid->addWidget(m_result, 0, 3);
  grid->addWidget(m_table, 1, 0, 1, 6);
  grid->addWidget(m_count, 2, 0, 1, 2);
  grid->addWidget(m_newer, 2, 2);
  grid->addWidget(m_older, 2, 3);
  grid->addWidget(m_log, 2, 4);
  // Over Open Log, beside the filters: the window keeps its width.
  grid->addWidget(m_whatMade, 0, 4);
  grid->addWidget(close, 2, 5);
  grid->addWidget(MakeHelpButton(this, HELP_HISTORY), 0, 5);
  grid->setColumnStretch(1, 1);

  // Column widths from the first rows only: measuring every cell of a page
  // costs more than reading it.
  m_table->horizontalHeader()->setResizeContentsPrecision(50);

  // Connected only after the boxes are filled, since adding the first item already changes the
  // current index and would call Filter before the table exists. The first fill is therefore the
  // explicit Filter call below.
  connect(m_step, &QComboBox::currentIndexChanged, this, &HIST01F::Filter);
  connect(m_result, &QComboBox::currentIndexChanged, this, &HIST01F::Filter);
  connect(m_newer, &QPushButton::clicked, this, [this] {
    m_offset = std::max(0, m_offset - kHistoryRows);
    Fill();
  });
  connect(m_older, &QPushButton::clicked, this, [this] {
    // Moves on only if a run lies beyond this page. With 4500 runs the offset goes 0, 2000, 4000
    // and stays there, as 6000 is past the end. m_total dates from the last Fill, which then
    // counts afresh.
    if (m_offset + kHistoryRows < m_total)
      m_offset += kHistoryRows;
    Fill();
  });
  connect(m_table, &QTableWidget::itemSelectionChanged, this,
          &HIST01F::SelectionChanged);
  connect(m_whatMade, &QPushButton::clicked, this, &HIST01F::AskWhatMade);
  connect(m_table, &QTableWidget::cellDoubleClicked, this, &HIST01F::OpenLog);
  connect(m_log, &QPushButton::clicked, this, &HIST01F::OpenLog);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  Filter();
  ShowBeside(this, QSize(900, 420));
}

void HIST01F::Filter() {
  m_offset = 0;
  Fill();
}

void HIST01F::Fill() {
  const int step = m_step->currentData().toInt();
  std::optional<ChartStep> filter;
  // Without a value the record is asked for all steps; -1 still sets a filter, for
  // ChartStep::None.
  if (step != -2)
    filter = static_cast<ChartStep>(step);
  const std::string result = m_result->currentData().toString().toStdString();
  m_total = m_record.CountRuns(filter, result);
  // The old page goes before the new one is read: filtering again and
  // again holds one page, never two.
  m_table->setRowCount(0);
  m_rows.clear();
  m_rows.shrink_to_fit();
  // Nothing to read past the count (a filter no run passes would otherwise
  // be looked for through every run).
  if (m_offset < m_total)
    m_rows = m_record.RunsPage(filter, result, kHistoryRows, m_offset,
                               kHistoryTextLength);
  const QLocale locale;
  // Places are shown counting from 1: offset 2000 with 500 rows of 2500 reads as runs 2001 to 2500
  // of 2500, with the locale's digit grouping.
  m_count->setText(
      m_rows.empty()
          ? QStringLiteral("No runs")
          : QStringLiteral("Runs %1 to %2 of %3")
                .arg(locale.toString(m_offset + 1))
                .arg(
                    locale.toString(m_offset + static_cast<int>(m_rows.size())))
                .arg(locale.toString(static_cast<qlonglong>(m_total))));
  m_newer->setEnabled(m_offset > 0);
  // Compares the end of this page with the total: 2000 + 500 is not below 2500, so the last page
  // disables the button.
  m_older->setEnabled(m_offset + static_cast<std::int64_t>(m_rows.size()) <
                      m_total);
  m_table->setRowCount(static_cast<int>(m_rows.size()));
  int r = 0;
  for (const RunRow& run : m_rows) {
    // One text per column, in kColumns order. The end time is given only for a run that was waited
    // for.
    const QString cells[] = {
        QString::fromStdString(LocalTimeText(run.started)),
        QString::fromLatin1(StepTitle(run.step)),
        ToDisplayEscaped(run.design),
        ToDisplayEscaped(RunCommandText(run)),
        run.waited ? QString::fromStdString(LocalTimeText(run.ended))
                   : QString(),
        QString::fromStdString(RunResultText(run)),
        ExitText(run),
        CountText(run.errors),
        CountText(run.warnings),
        ToDisplayEscaped(run.directory),
    };
    int c = 0;
    for (const QString& cell : cells)
      m_table->setItem(r, c++, new QTableWidgetItem(cell));
    ++r;
  }
  m_table->resizeColumnsToContents();
  // Called directly because filling the table selects nothing and need not raise the selection
  // signal, which would leave the buttons in their earlier state.
  SelectionChanged();
}

namespace {

// A good run of the open design's step: its statement is the one beside
// the products now (the same run's, or a later good run's).
bool MadeByAsked(const RunRow& run) {
  const FlowMonitor* monitor = Monitor();
  // The monitor is tested first, so a true result also promises callers that Monitor() is not
  // null.
  return monitor != nullptr && run.step != ChartStep::None &&
         RunResultText(run) == "ok" &&
         run.design == monitor->Design().designName;
}

} // namespace

void HIST01F::SelectionChanged() {
  m_log->setEnabled(!SelectedLog().empty());
  const RunRow* run = SelectedRun();
  m_whatMade->setEnabled(run != nullptr && WhatMadeThisOffered() &&
                         MadeByAsked(*run));
}

// The pointer leads into m_rows and holds only until the next Fill replaces the page; callers use
// it at once and do not store it.
const RunRow* HIST01F::SelectedRun() const {
  const int row = m_table->currentRow();
  // A table can have a current cell with nothing selected, so the selection is checked as well as
  // the row's range.
  if (row < 0 || row >= static_cast<int>(m_rows.size()) ||
      m_table->selectedItems().isEmpty())
    return nullptr;
  return &m_rows[static_cast<std::size_t>(row)];
}

void HIST01F::AskWhatMade() {
  const RunRow* run = SelectedRun();
  // Asked again at the click, since the monitor's design may have changed after the button was
  // enabled. It also guards the use of Monitor() below.
  if (run == nullptr || !MadeByAsked(*run))
    return;
  AskWhatMadeThis(this, {Monitor()->Design(), run->step, run->session});
}

std::string HIST01F::SelectedLog() const {
  const RunRow* run = SelectedRun();
  return run == nullptr ? std::string() : run->log;
}

void HIST01F::OpenLog() {
  const std::string log = SelectedLog();
  // A double click arrives here even when the log button is disabled, so a run without a log ends
  // here.
  if (log.empty())
    return;
  // Left for the designer to close: there is no end to judge.
  (void)ToolLaunch(
      {.command = Command("notepad ").Arg(log), .wait = false, .viewer = true});
}

} // namespace kelt::flow
