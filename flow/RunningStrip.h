// The strip a dialog shows while the step it started waits for its tool:
// what runs (the command), for how long, Stop and Tool Output. The dialog
// itself takes no input while its step waits, and the main window's menu is
// out of reach under it, so the strip is a small window of the dialog's own,
// just below it: a modal dialog does not block its own windows.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace kelt::flow {

class ToolOutput;

class RunningStrip final : public QWidget {
  Q_OBJECT
public:
  RunningStrip(ToolOutput& output, QWidget* dialog);

  // Takes the tool output's state: shown while a tool runs, hidden after.
  void Take();

private:
  void Tick();

  ToolOutput& m_output;
  QLabel* m_lblRunning = nullptr;
  QLabel* m_lblElapsed = nullptr;
  QPushButton* m_cmdStop = nullptr;
  QPushButton* m_cmdOutput = nullptr;
  QTimer m_tick; // only while shown: the elapsed time
};

// From now on every dialog of a step gets its strip while the step waits
// for a tool (the tool output must be installed).
void AttachRunningStrips();

} // namespace kelt::flow
