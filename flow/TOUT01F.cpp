// The Tool Output window over the tool output model.
#include "TOUT01F.h"

#include "core/FileLayer.h"
#include "core/Help.h"
#include "core/ToolWatch.h"
#include "platform/DisplayText.h"
#include "record/StepRules.h"
#include "ui/HelpKeys.h"
#include "ui/WindowUtilities.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>

namespace kelt::flow {
namespace {

// Lines read back around a clicked warning that is no longer in the view.
constexpr std::int64_t kContextLines = 200;
constexpr qint64 kMaxReadBack = qint64{256} << 20;

// A tool that writes faster than anyone reads: each update shows only its
// newest lines, a screenful and more, in a fresh view (the rest is in the
// log), so that following it costs little.
constexpr std::size_t kFloodLines = 300;

QPointer<TOUT01F>& ToolOutputWindow() {
  static QPointer<TOUT01F> window;
  return window;
}

QString Display(const std::string& text) {
  // Tool output may be anything, binary included: UTF-8 where it is valid,
  // Windows-ANSI elsewhere, control characters escaped so that every byte
  // stays visible.
  return ToDisplayEscaped(text);
}

} // namespace

TOUT01F::TOUT01F(ToolOutput& output, QWidget* parent)
    : QWidget(parent, Qt::Window), m_output(output) {
  setObjectName("TOUT01F");
  setWindowTitle("Tool Output");
  resize(720, 480);

  m_lblTool = new QLabel(this);
  m_lblTool->setObjectName("lblTool");
  // The status text is cut, not a reason for the window to widen.
  m_lblTool->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_lblCounts = new QLabel(this);
  m_lblCounts->setObjectName("lblCounts");
  // Counts that grow a note do not make the window grow: a minimum of its
  // own stands for the text's (the whole text is the tooltip).
  m_lblCounts->setMinimumWidth(m_lblCounts->fontMetrics().horizontalAdvance(
      QStringLiteral("Errors: 0000  Warnings: 0000")));
  m_txtOutput = new QPlainTextEdit(this);
  m_txtOutput->setObjectName("txtOutput");
  m_txtOutput->setReadOnly(true);
  m_txtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_txtOutput->setMaximumBlockCount(static_cast<int>(kShownLines));
  m_txtOutput->setFont(QFont(QStringLiteral("monospace")));
  m_lblNewWarnings = new QLabel(this);
  m_lblNewWarnings->setObjectName("lblNewWarnings");
  m_lstNewWarnings = new QListWidget(this);
  m_lstNewWarnings->setObjectName("lstNewWarnings");
  m_lstNewWarnings->setMaximumHeight(120);
  m_cmdStop = new QPushButton(QStringLiteral("&Stop"), this);
  m_cmdStop->setObjectName("cmdStop");

  auto* top = new QHBoxLayout;
  top->addWidget(m_lblTool, 1);
  top->addWidget(m_lblCounts);
  top->addWidget(m_cmdStop);
  top->addWidget(MakeHelpButton(this, HELP_TOOL_OUTPUT));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_txtOutput, 1);
  layout->addWidget(m_lblNewWarnings);
  layout->addWidget(m_lstNewWarnings);

  connect(m_cmdStop, &QPushButton::clicked, this, &TOUT01F::Stop);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &TOUT01F::Stop);
  connect(m_lstNewWarnings, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) {
            ShowLine(item->data(Qt::UserRole).toLongLong());
          });
  connect(&m_output, &ToolOutput::Changed, this, &TOUT01F::Take);

  // What the current run wrote so far is in the model's queue only from now
  // on; the window shows the run's state and then follows.
  Take();
}

void TOUT01F::Take() {
  ToolOutputModel& model = m_output.Model();
  if (model.Running() && !m_wasRunning) {
    // A new run starts a fresh view.
    m_txtOutput->clear();
    m_lstNewWarnings->clear();
    m_firstShown = 1;
  }
  bool skipped = false;
  const std::vector<std::string> lines = model.TakeNewLines(skipped);
  if (!lines.empty()) {
    QScrollBar* bar = m_txtOutput->verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    if (skipped)
      m_txtOutput->clear();
    const std::size_t first =
        skipped && lines.size() > kFloodLines ? lines.size() - kFloodLines : 0;
    std::string text;
    for (std::size_t i = first; i < lines.size(); ++i) {
      text += lines[i];
      text += '\n';
    }
    text.pop_back();
    // One insertion for the whole batch: a fast tool costs one layout pass
    // per read, not one per line.
    m_txtOutput->appendPlainText(Display(text));
    m_firstShown = model.LineCount() - m_txtOutput->blockCount() + 1;
    if (following)
      bar->setValue(bar->maximum());
  }
  m_lblTool->setText(Display(model.StatusText()));
  m_lblTool->setToolTip(m_lblTool->text());
  // Which step the tool belongs to: one tool at a time, each of its step.
  const ChartStep step = m_output.Step();
  setWindowTitle(step == ChartStep::None
                     ? QStringLiteral("Tool Output")
                     : QStringLiteral("Tool Output - ") +
                           QString::fromLatin1(StepTitle(step)));
  // A program without console output is its one line: started, ended and
  // how.
  if (!model.HasOutput() && !model.Command().empty())
    m_txtOutput->setPlainText(Display(model.StatusText()));
  m_lblCounts->setText(Display(model.CountsText()));
  m_lblCounts->setToolTip(m_lblCounts->text());
  m_cmdStop->setEnabled(model.Running() && ToolStoppable());
  if (!model.Running() && m_wasRunning) {
    m_lstNewWarnings->clear();
    const auto& fresh = m_output.NewWarningLines();
    m_lblNewWarnings->setText(
        m_output.LogPath().empty()
            ? QString()
            : Display(NewWarningsText(fresh.size(), model.WarningLineCount())));
    for (const WarningLine& warning : fresh) {
      auto* item = new QListWidgetItem(
          QStringLiteral("%1: ").arg(warning.line) + Display(warning.text),
          m_lstNewWarnings);
      item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(warning.line));
    }
  }
  m_wasRunning = model.Running();
}

void TOUT01F::ShowLine(std::int64_t line) {
  if (line < m_firstShown && !m_output.LogPath().empty()) {
    // Scrolled out of the view: read the lines around it back from the log
    // (not a log too big to hold; Notepad or the History shows that one).
    if (QFileInfo(QString::fromStdString(m_output.LogPath())).size() >
        kMaxReadBack)
      return;
    const std::string text = ReadFileBytes(m_output.LogPath());
    const bool unreadable = DosError();
    ClearDosError();
    if (unreadable)
      return;
    const std::int64_t first = std::max<std::int64_t>(1, line - kContextLines);
    std::string shown;
    for (const std::string& l :
         LinesOf(text, first, line + kContextLines, true))
      shown += l + '\n';
    m_txtOutput->setPlainText(Display(shown));
    m_firstShown = first;
  }
  const QTextBlock block = m_txtOutput->document()->findBlockByNumber(
      static_cast<int>(line - m_firstShown));
  if (!block.isValid())
    return;
  QTextCursor cursor(block);
  cursor.select(QTextCursor::LineUnderCursor);
  m_txtOutput->setTextCursor(cursor);
  m_txtOutput->centerCursor();
}

void TOUT01F::Stop() {
  m_cmdStop->setEnabled(false);
  StopWaitedTool();
}

void ShowToolOutputWindow() {
  if (ToolOutputWatch() == nullptr)
    return;
  QPointer<TOUT01F>& window = ToolOutputWindow();
  if (window.isNull()) {
    // A window of no parent: a dialog of the step, modal to the main window
    // and disabling it, must leave Stop usable.
    window = new TOUT01F(*ToolOutputWatch());
    ShowBeside(window, QSize(720, 480));
  }
  window->show();
  window->raise();
  window->activateWindow();
}

void AddToolOutputMenuItems(QMenu* menu, QWidget* parent) {
  QAction* show = menu->addAction(QStringLiteral("Tool &Output"));
  show->setObjectName("mnuToolsOutput");
  QAction* stop = menu->addAction(QStringLiteral("S&top Tool"));
  stop->setObjectName("mnuToolsStop");
  stop->setEnabled(false);
  // Enabled while a tool is waited for; looked at whenever the menu opens.
  QObject::connect(menu, &QMenu::aboutToShow, stop,
                   [stop] { stop->setEnabled(ToolStoppable()); });
  QObject::connect(stop, &QAction::triggered, parent, [] { StopWaitedTool(); });
  QObject::connect(show, &QAction::triggered, parent,
                   [] { ShowToolOutputWindow(); });
  // The window goes with the main window.
  QObject::connect(parent, &QObject::destroyed, [] {
    if (!ToolOutputWindow().isNull())
      ToolOutputWindow()->deleteLater();
  });
}

} // namespace kelt::flow
