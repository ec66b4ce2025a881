// The Tool Output window: the running tool's output as it is written
// (following the end unless the user has scrolled up), its error and
// warning counts, Stop (button and Escape), and after a run the warnings
// that are new since the last good run, each leading to its line.
//
// A window of its own, not a dialog: a step waiting for its tool holds the
// input of the main window and the dialogs, while this window stays usable
// so that the tool can be stopped.
#pragma once

#include "ToolOutput.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace kelt::flow {

class TOUT01F final : public QWidget {
  Q_OBJECT
public:
  explicit TOUT01F(ToolOutput& output, QWidget* parent = nullptr);

  // Shows the line of the tool's output (1-based) selected in the view.
  void ShowLine(std::int64_t line);

private:
  void Take();
  void Stop();

  ToolOutput& m_output;
  QLabel* m_lblTool = nullptr;
  QLabel* m_lblCounts = nullptr;
  QPlainTextEdit* m_txtOutput = nullptr;
  QLabel* m_lblNewWarnings = nullptr;
  QListWidget* m_lstNewWarnings = nullptr;
  QPushButton* m_cmdStop = nullptr;
  std::int64_t m_firstShown = 1; // line number of the view's first line
  bool m_wasRunning = false;
};

// Opens the Tool Output window (made once, of no parent, so that no modal
// dialog blocks it) and brings it to the front. Nothing without a tool
// output installed.
void ShowToolOutputWindow();

// "Tool &Output" (opens the window) and "S&top Tool" (enabled while a tool
// is waited for) in the menu.
void AddToolOutputMenuItems(QMenu* menu, QWidget* parent);

} // namespace kelt::flow
