// The running strip under a dialog whose step waits.
#include "RunningStrip.h"

#include "StepState.h"
#include "TOUT01F.h"
#include "ToolOutput.h"

#include "core/ToolWatch.h"
#include "platform/DisplayText.h"
#include "ui/WindowUtilities.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace kelt::flow {
namespace {

QString Display(const std::string& text) {
  // A command names files in any encoding: shown as Tool Output shows it.
  return ToDisplayEscaped(text);
}

} // namespace

RunningStrip::RunningStrip(ToolOutput& output, QWidget* dialog)
    : QWidget(dialog, Qt::Dialog), m_output(output) {
  // A window of the dialog's own (kept above it), not a tool window: the
  // keys of a tool window are taken as its parent's, and the dialog's take
  // no input while its step waits.
  setObjectName("RunningStrip");
  setWindowTitle("Running");
  // It must not take the keyboard from the dialog when it appears.
  setAttribute(Qt::WA_ShowWithoutActivating);
  m_lblRunning = new QLabel(this);
  m_lblRunning->setObjectName("lblRunning");
  m_lblRunning->setTextFormat(Qt::PlainText);
  // A long command is cut, not a reason for the strip to grow.
  m_lblRunning->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_lblElapsed = new QLabel(this);
  m_lblElapsed->setObjectName("lblElapsed");
  m_cmdStop = new QPushButton(QStringLiteral("&Stop"), this);
  m_cmdStop->setObjectName("cmdStop");
  m_cmdOutput = new QPushButton(QStringLiteral("Tool &Output"), this);
  m_cmdOutput->setObjectName("cmdOutput");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_lblElapsed, 1);
  buttons->addWidget(m_cmdOutput);
  buttons->addWidget(m_cmdStop);
  auto* column = new QVBoxLayout(this);
  column->addWidget(m_lblRunning);
  column->addLayout(buttons);

  connect(m_cmdStop, &QPushButton::clicked, this, [this] {
    m_cmdStop->setEnabled(false);
    StopWaitedTool();
  });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, m_cmdStop, &QPushButton::click);
  connect(m_cmdOutput, &QPushButton::clicked, this,
          [] { ShowToolOutputWindow(); });
  m_tick.setInterval(1000);
  connect(&m_tick, &QTimer::timeout, this, &RunningStrip::Tick);
}

void RunningStrip::Take() {
  const ToolOutputModel& model = m_output.Model();
  if (!model.Running() || !ToolStoppable()) {
    m_tick.stop();
    hide();
    return;
  }
  const QString text = QStringLiteral("Running: ") + Display(model.Command());
  m_lblRunning->setText(text);
  m_lblRunning->setToolTip(text);
  setAccessibleName(text);
  m_cmdStop->setEnabled(true);
  Tick();
  if (!isVisible()) {
    QWidget* dialog = parentWidget();
    const int width = dialog != nullptr ? dialog->width() : 360;
    ShowBeside(this, QSize(std::max(width, 360), sizeHint().height()), dialog,
               true);
    show();
    m_tick.start();
  }
}

void RunningStrip::Tick() {
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::system_clock::now() - m_output.Model().Started());
  m_lblElapsed->setText(Display(
      "Elapsed " + DurationText(std::max(elapsed, std::chrono::seconds{0}))));
}

void AttachRunningStrips() {
  ToolOutput* output = ToolOutputWatch();
  if (output == nullptr)
    return;
  QObject::connect(output, &ToolOutput::Changed, output, [output] {
    // The strip belongs to the innermost dialog a step was started from.
    QWidget* dialog = DialogOwner(nullptr);
    RunningStrip* strip = dialog != nullptr
                              ? dialog->findChild<RunningStrip*>(
                                    QString(), Qt::FindDirectChildrenOnly)
                              : nullptr;
    if (strip == nullptr) {
      if (dialog == nullptr || !output->Model().Running())
        return;
      strip = new RunningStrip(*output, dialog);
    }
    strip->Take();
  });
}

} // namespace kelt::flow
