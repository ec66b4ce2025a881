// The Flow Status pane over the flow monitor and the tool output.
#include "FlowStatusPane.h"

#include "FlowMonitor.h"
#include "PaneStateIcon.h"
#include "StepInputsText.h"
#include "ToolOutput.h"
#include "WhatMadeThisHook.h"
#include "record/TimeText.h"

#include "core/Help.h"
#include "core/Launcher.h"
#include "core/RunObserver.h"
#include "core/ToolWatch.h"
#include "core/WaitState.h"
#include "platform/DisplayText.h"
#include "ui/ElidedLabel.h"
#include "ui/FlowWindow.h"
#include "ui/HelpKeys.h"
#include "ui/WindowUtilities.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace kelt::flow {
namespace {

// Per user, as the other switches of the program: shown at start or not.
constexpr const char* kShownKey = "flow/flowStatusPaneShown";
// Between the main window and the pane, as ShowBeside leaves it.
constexpr int kDockGap = 4;

QPointer<FlowStatusPane>& Pane() {
  static QPointer<FlowStatusPane> pane;
  return pane;
}

QPointer<QAction>& PaneAction() {
  static QPointer<QAction> action;
  return action;
}

// Reasons and paths name files in the encoding they have on disk.
QString Q(const std::string& text) {
  return ToDisplay(text);
}

// The widest words a row shows whole: the state of a long run, the last
// run's date, time and length, its counts.
constexpr const char* kWidestState = "Running 00:00:00 of about 00:00:00";
constexpr const char* kWidestLastRun = "Last run 00/00/0000 00:00:00, 00:00:00";
constexpr const char* kWidestCounts =
    "000 errors, 000 warnings (000 warning lines), 000 new";

int TextRoom(const QLabel* label, const char* text) {
  return label->fontMetrics().horizontalAdvance(QString::fromLatin1(text)) +
         2 * label->margin() + 4;
}

// The object name part of a step: "Implementation", "FunctionalSimulation".
QString StepKey(ChartStep step) {
  QString key = QString::fromLatin1(StepTitle(step));
  key.remove(QLatin1Char(' '));
  return key;
}

// The step a step builds on, as the monitor sees it now.
std::optional<StepState> BeforeState(const FlowMonitor& monitor,
                                     ChartStep step) {
  const std::optional<ChartStep> before = StepBefore(step);
  if (!before)
    return std::nullopt;
  return monitor.Status(*before).state;
}

} // namespace

FlowStatusPane::FlowStatusPane(
    const std::array<QToolButton*, kChartStepCount>& buttons)
    : QWidget(nullptr, Qt::Window), m_buttons(buttons) {
  setObjectName("FlowStatusPane");
  setWindowTitle("Flow Status");
  setAccessibleName("Flow Status");
  // Shown beside the main window at start-up: it must not take the
  // keyboard from it.
  setAttribute(Qt::WA_ShowWithoutActivating);
  // The rows scroll where the screen is too low for all of them (at twice
  // the scale); their width is always the pane's.
  m_rowArea = new QWidget;
  m_rowArea->setObjectName("rows");
  auto* column = new QVBoxLayout(m_rowArea);
  column->setSpacing(4);
  for (int i = 0; i < kChartStepCount; ++i) {
    const auto step = static_cast<ChartStep>(i);
    const QString key = StepKey(step);
    RowWidgets& w = m_widgets.at(static_cast<std::size_t>(i));
    w.frame = new QFrame(m_rowArea);
    w.frame->setObjectName("row" + key);
    // What the step's runs read is looked up when it is asked for, not at
    // every refresh while a tool runs.
    w.frame->installEventFilter(this);
    w.frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    w.frame->setFocusPolicy(Qt::TabFocus);
    auto* grid = new QGridLayout(w.frame);
    grid->setContentsMargins(6, 4, 6, 4);
    w.icon = new QLabel(w.frame);
    w.icon->setObjectName("img" + key);
    auto* name = new QLabel(QString::fromLatin1(StepTitle(step)), w.frame);
    name->setObjectName("lblStep" + key);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    // The state's words change with every tick of a run: they get the
    // room of the longest run's words at once, so they are read whole and
    // the pane keeps its width as they change.
    w.state = new ElidedLabel(w.frame);
    w.state->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    w.state->setMinimumWidth(TextRoom(w.state, kWidestState));
    w.state->setObjectName("lblState" + key);
    // A long reason is cut with an ellipsis and shown whole as the tooltip:
    // it never widens the pane nor makes it grow.
    w.reason = new ElidedLabel(w.frame);
    w.reason->setObjectName("lblReason" + key);
    w.reason->setTextFormat(Qt::PlainText);
    w.reason->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    w.lastRun = new ElidedLabel(w.frame);
    w.lastRun->setObjectName("lblLastRun" + key);
    w.lastRun->setTextFormat(Qt::PlainText);
    w.lastRun->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    w.lastRun->setMinimumWidth(TextRoom(w.lastRun, kWidestLastRun));
    w.counts = new ElidedLabel(w.frame);
    w.counts->setObjectName("lblCounts" + key);
    w.counts->setTextFormat(Qt::PlainText);
    w.counts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    w.counts->setMinimumWidth(TextRoom(w.counts, kWidestCounts));
    // Every row has its Log and Report: their names say whose they are,
    // the file they open is their description.
    const QString title = QString::fromLatin1(StepTitle(step));
    w.log = new QPushButton(QStringLiteral("Log"), w.frame);
    w.log->setObjectName("cmdLog" + key);
    w.log->setAccessibleName("Open the " + title + " log");
    w.log->setFlat(true);
    w.report = new QPushButton(QStringLiteral("Report"), w.frame);
    w.report->setObjectName("cmdReport" + key);
    w.report->setAccessibleName("Open the " + title + " report");
    w.report->setFlat(true);
    w.run = new QPushButton(QStringLiteral("Run"), w.frame);
    w.run->setObjectName("cmdRun" + key);
    w.run->setAccessibleName("Run " + QString::fromLatin1(StepTitle(step)));
    w.stop = new QPushButton(QStringLiteral("Stop"), w.frame);
    w.stop->setObjectName("cmdStop" + key);
    w.stop->setAccessibleName("Stop " + QString::fromLatin1(StepTitle(step)));

    // Run and Stop at the right of the step's line, the state before the
    // reason on the second, the last run and its links on the third, its
    // counts on the fourth: narrow enough to dock beside the main window
    // at twice the scale. Buttons that come and go keep their room, so the
    // pane keeps its size as the states change.
    for (QPushButton* button : {w.stop, w.log, w.report}) {
      QSizePolicy policy = button->sizePolicy();
      policy.setRetainSizeWhenHidden(true);
      button->setSizePolicy(policy);
    }
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(w.run);
    actions->addWidget(w.stop);
    auto* last = new QHBoxLayout;
    last->addWidget(w.lastRun, 1);
    last->addWidget(w.log);
    last->addWidget(w.report);
    auto* why = new QHBoxLayout;
    why->addWidget(w.state);
    why->addWidget(w.reason, 1);
    grid->addWidget(w.icon, 0, 0);
    grid->addWidget(name, 0, 1);
    grid->addLayout(actions, 0, 2);
    grid->addLayout(why, 1, 1, 1, 2);
    grid->addLayout(last, 2, 1, 1, 2);
    grid->addWidget(w.counts, 3, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    column->addWidget(w.frame);

    connect(w.run, &QPushButton::clicked, this, [this, i] {
      if (QToolButton* button = m_buttons.at(static_cast<std::size_t>(i)))
        button->click();
    });
    connect(w.stop, &QPushButton::clicked, this, [w] {
      w.stop->setEnabled(false);
      StopWaitedTool();
    });
    connect(w.log, &QPushButton::clicked, this,
            [this, i] { Open(m_rows.at(static_cast<std::size_t>(i)).log); });
    connect(w.report, &QPushButton::clicked, this,
            [this, i] { Open(m_rows.at(static_cast<std::size_t>(i)).report); });
    // From the row's context menu (the menu key on the focused row), so
    // the rows keep their size.
    w.whatMade = new QAction(QStringLiteral("What made this?"), w.frame);
    w.whatMade->setObjectName("mnuWhatMade" + key);
    w.frame->addAction(w.whatMade);
    w.frame->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(w.whatMade, &QAction::triggered, this, [this, step] {
      if (Monitor() != nullptr)
        AskWhatMadeThis(this, {Monitor()->Design(), step, 0});
    });
    if (QToolButton* button = m_buttons.at(static_cast<std::size_t>(i)))
      button->installEventFilter(this);
  }
  column->addStretch(1);
  m_scroll = new QScrollArea(this);
  m_scroll->setObjectName("scrRows");
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setWidgetResizable(true);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setWidget(m_rowArea);
  auto* whole = new QVBoxLayout(this);
  whole->setContentsMargins(0, 0, 0, 0);
  whole->addWidget(m_scroll);
  setMinimumWidth(RowsSize(m_rowArea->minimumSizeHint()).width());
  AttachHelpKey(this, HELP_FLOW_STATUS);
  if (Monitor() != nullptr)
    connect(Monitor(), &FlowMonitor::StatesChanged, this,
            &FlowStatusPane::Update);
  // A fast tool changes its output many times a second: the pane follows
  // at a pace a reader can take, each change read once.
  m_follow.setSingleShot(true);
  m_follow.setInterval(0);
  connect(&m_follow, &QTimer::timeout, this, [this] { Dock(false); });
  m_soon.setSingleShot(true);
  m_soon.setInterval(250);
  connect(&m_soon, &QTimer::timeout, this, &FlowStatusPane::Update);
  if (ToolOutputWatch() != nullptr)
    connect(ToolOutputWatch(), &ToolOutput::Changed, this, [this] {
      if (!m_soon.isActive())
        m_soon.start();
    });
  Update();
}

namespace {

// What the last good runs of the step's parts read, ran, looked for and
// wrote: the why behind its state, shown over its row.
std::string InputsTip(FlowMonitor& monitor, ChartStep step,
                      const DesignFiles& design) {
  if (design.designName.empty() || !monitor.Record().KeepsFacts())
    return {};
  std::string tip;
  for (const UpdateNode& node : UpdateGraph()) {
    if (node.chartStep != step || node.onlyWhenAsked ||
        !NodeApplies(node, design))
      continue;
    const std::optional<StepFacts> facts =
        monitor.Record().GoodFacts(design.designName, node.name);
    if (!facts)
      continue;
    for (const std::string& line :
         StepInputLines(node, design.designName, *facts,
                        design.projectDirectory, &LocalTimeText))
      tip += (tip.empty() ? "" : "\n") + line;
  }
  return tip;
}

// What the last rebuilds of the step's update steps found, of the good runs
// the record has now.
std::vector<std::string> RebuildsOf(FlowMonitor& monitor, ChartStep step,
                                    const DesignFiles& design) {
  std::vector<std::string> words;
  if (design.designName.empty() || !monitor.Record().KeepsFacts())
    return words;
  std::vector<const UpdateNode*> nodes;
  for (const UpdateNode& node : UpdateGraph())
    if (node.chartStep == step && !node.onlyWhenAsked &&
        NodeApplies(node, design))
      nodes.push_back(&node);
  for (const UpdateNode* node : nodes) {
    const std::optional<Reproducibility> rebuild =
        monitor.Record().LastRebuild(design.designName, node->name);
    if (!rebuild)
      continue;
    const std::optional<StepFacts> facts =
        monitor.Record().GoodFacts(design.designName, node->name);
    words.push_back(RebuildWords(
        *rebuild, facts ? std::optional(facts->startedNs) : std::nullopt,
        nodes.size() > 1 ? node->title : std::string()));
  }
  return words;
}

} // namespace

bool FlowStatusPane::eventFilter(QObject* watched, QEvent* event) {
  // Docked: the pane follows the main window as it moves or changes size.
  if (watched == m_main && isVisible() &&
      (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
    if (!m_follow.isActive())
      m_follow.start();
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() == QEvent::ToolTip) {
    for (std::size_t i = 0; i < m_widgets.size(); ++i) {
      if (watched != m_widgets[i].frame)
        continue;
      FlowMonitor* monitor = Monitor();
      const std::string tip =
          monitor == nullptr ? std::string()
                             : InputsTip(*monitor, static_cast<ChartStep>(i),
                                         monitor->Design());
      if (tip.empty())
        QToolTip::hideText();
      else
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), Q(tip),
                           m_widgets[i].frame);
      return true;
    }
  }
  // Run follows its chart button, which a dialog's step disables.
  if (event->type() == QEvent::EnabledChange)
    Update();
  return QWidget::eventFilter(watched, event);
}

void FlowStatusPane::closeEvent(QCloseEvent* event) {
  // Closed from its title bar: the menu item follows.
  if (!PaneAction().isNull())
    PaneAction()->setChecked(false);
  QWidget::closeEvent(event);
}

const PaneRow& FlowStatusPane::Row(ChartStep step) const {
  return m_rows.at(static_cast<std::size_t>(step));
}

void FlowStatusPane::Open(const std::string& path) {
  if (path.empty())
    return;
  // Only for the designer to read: no run of the step.
  (void)ToolLaunch({.command = Command("notepad ").Arg(path),
                    .wait = false,
                    .viewer = true});
}

void FlowStatusPane::Update() {
  FlowMonitor* monitor = Monitor();
  if (monitor == nullptr)
    return;
  const DesignFiles design = monitor->Design();
  const ToolOutput* output = ToolOutputWatch();
  for (int i = 0; i < kChartStepCount; ++i) {
    const auto step = static_cast<ChartStep>(i);
    const auto index = static_cast<std::size_t>(i);
    PaneInputs in;
    in.step = step;
    in.design = design;
    in.status = monitor->Status(step);
    QToolButton* button = m_buttons.at(index);
    // A chart button is disabled for the design (type, family) only while
    // its window is enabled: under a dialog every one is.
    if (button != nullptr && button->window()->isEnabled())
      m_applicable.at(index) = button->isEnabled();
    in.applicable = m_applicable.at(index);
    in.before = BeforeState(*monitor, step);
    in.elapsed = monitor->Elapsed(step);
    in.expected = monitor->Expected(step);
    if (!design.designName.empty())
      in.lastSession = monitor->Record().LastSession(design.designName, step);
    in.kept = output != nullptr ? &output->Kept(step) : nullptr;
    in.stoppable = ToolStoppable() && CurrentRunStep() == step;
    in.rebuilds = RebuildsOf(*monitor, step, design);
    PaneRow row = MakePaneRow(in, &LocalTimeText);
    RowWidgets& w = m_widgets.at(index);
    w.icon->setPixmap(PaneStateIcon(row.state, *style()).pixmap(QSize(16, 16)));
    w.icon->setAccessibleName(Q(row.stateText));
    w.state->setText(Q(row.stateText));
    w.state->setAccessibleName(Q(row.stateText));
    w.state->setAccessibleDescription(QString::fromLatin1(StepTitle(step)) +
                                      " state");
    w.reason->setText(Q(row.reason));
    w.reason->setAccessibleName(Q(row.reason));
    w.reason->setAccessibleDescription(QString::fromLatin1(StepTitle(step)) +
                                       " reason");
    w.lastRun->setText(Q(row.lastRun));
    w.lastRun->setAccessibleName(Q(row.lastRun));
    w.counts->setText(Q(row.countsText));
    w.counts->setAccessibleName(Q(row.countsText));
    w.log->setVisible(!row.log.empty());
    w.log->setAccessibleDescription(Q(row.log));
    w.report->setVisible(!row.report.empty());
    w.report->setAccessibleDescription(Q(row.report));
    w.run->setEnabled(button != nullptr && button->isEnabled() &&
                      row.state != PaneState::Running &&
                      row.state != PaneState::NotApplicable);
    w.stop->setVisible(row.state == PaneState::Running);
    w.stop->setEnabled(row.canStop);
    const bool made = row.state == PaneState::Done && WhatMadeThisOffered();
    w.whatMade->setVisible(made);
    w.whatMade->setEnabled(made);
    w.frame->setContextMenuPolicy(made ? Qt::ActionsContextMenu
                                       : Qt::NoContextMenu);
    w.frame->setAccessibleName(Q(row.accessibleName));
    w.frame->setAccessibleDescription(Q(row.accessibleDescription));
    m_rows.at(index) = std::move(row);
  }
}

bool FlowStatusPaneWanted() {
  return QSettings().value(kShownKey, false).toBool();
}

void SetFlowStatusPaneWanted(bool shown) {
  QSettings().setValue(kShownKey, shown);
}

QSize FlowStatusPane::RowsSize(QSize rows) const {
  // Room for the scroll bar, so that scrolling never cuts a row's words.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  return rows + QSize(bar + 2 * m_scroll->frameWidth(), 0);
}

void FlowStatusPane::DockTo(QWidget* mainWindow) {
  if (m_main != nullptr)
    m_main->removeEventFilter(this);
  m_main = mainWindow;
  if (m_main != nullptr)
    m_main->installEventFilter(this);
}

void FlowStatusPane::Dock(bool makeRoom) {
  if (m_main == nullptr || !m_main->isVisible())
    return;
  m_rowArea->layout()->activate();
  const QSize hint = RowsSize(m_rowArea->sizeHint());
  const QSize wanted(std::max(hint.width(), 420), hint.height());
  const QRect placed = ShowBeside(this, wanted, m_main);
  const QRect mainFrame = m_main->frameGeometry();
  if (!makeRoom || !placed.intersects(mainFrame) || m_main->screen() == nullptr)
    return;
  // Neither side has room as the main window stands: where the screen is
  // wide enough for both, the main window moves over and the pane docks at
  // its right.
  const QRect area =
      m_main->screen()->availableGeometry().adjusted(4, 4, -4, -4);
  const int both = mainFrame.width() + kDockGap + placed.width();
  if (both > area.width())
    return;
  m_main->move(area.left() + (area.width() - both) / 2, mainFrame.top());
  ShowBeside(this, wanted, m_main);
}

void AddFlowStatusPaneMenuItem(
    QMenu* menu, QWidget* mainWindow,
    const std::array<QToolButton*, kChartStepCount>& buttons) {
  QAction* action = menu->addAction(QStringLiteral("Flow Status &Pane"));
  action->setObjectName("mnuSysFlowStatus");
  action->setCheckable(true);
  // The main window alone until the user shows the pane; then at every
  // start until the user hides it.
  action->setChecked(FlowStatusPaneWanted());
  PaneAction() = action;
  delete Pane().data();
  Pane() = new FlowStatusPane(buttons);
  Pane()->DockTo(mainWindow);
  SetDockedWindow(Pane());
  // The pane goes with the main window.
  // (at once: no event loop may run after the main window has gone).
  // This window's own pane: another main window made later has its own.
  const QPointer<FlowStatusPane> mine = Pane();
  QObject::connect(mainWindow, &QObject::destroyed,
                   [mine] { delete mine.data(); });
  QObject::connect(action, &QAction::toggled, mainWindow, [](bool on) {
    // Windows closing as the program ends are no choice of the user's.
    if (!ProgramEnding())
      SetFlowStatusPaneWanted(on);
    if (on)
      ShowFlowStatusPane();
    else if (!Pane().isNull())
      Pane()->hide();
  });
}

void ShowFlowStatusPane() {
  FlowStatusPane* pane = Pane().data();
  if (pane == nullptr || PaneAction().isNull() || !PaneAction()->isChecked())
    return;
  if (!pane->isVisible()) {
    pane->Update();
    pane->Dock(true);
  }
  pane->show();
}

FlowStatusPane* FlowStatusPaneWidget() {
  return Pane().data();
}

} // namespace kelt::flow
