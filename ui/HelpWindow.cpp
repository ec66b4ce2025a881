// Help window: a top-level window of its own, beside any dialog (dialogs
// are modal to their parents only), closed as windows are.
#include "HelpWindow.h"

#include "WindowUtilities.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/Help.h"

#include <QDialogButtonBox>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kelt {
namespace {

QPointer<HelpWindow>& Window() {
  static QPointer<HelpWindow> window;
  return window;
}

} // namespace

QString HelpAnchor(int command, int context) {
  if (command == HELP_CONTENTS)
    return QStringLiteral("contents");
  return QString::number(context);
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("HelpWindow");
  setWindowTitle("Corvat Quillon Help");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  m_browser = new QTextBrowser(this);
  m_browser->setObjectName("txtHelp");
  m_browser->setAccessibleName("Help");
  m_browser->setOpenLinks(true);
  m_browser->setOpenExternalLinks(false);
  column->addWidget(m_browser);
  // Closes as windows do: its button, Escape and Ctrl+W, besides the title
  // bar's close box.
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
  close->setObjectName("cmdClose");
  connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
  column->addWidget(buttons);
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &QWidget::close);
  }
  resize(640, 520);
}

bool HelpWindow::ShowTopic(const std::string& file, int command, int context) {
  if (file != m_file || m_browser->document()->isEmpty()) {
    const std::string bytes = ReadFileBytes(file);
    if (CheckDosError("opening for reading: " + file))
      return false;
    m_browser->setHtml(
        QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    m_file = file;
  }
  m_anchor = HelpAnchor(command, context);
  show();
  raise();
  activateWindow();
  // An unknown context shows the top of the file, which is the contents.
  m_browser->scrollToAnchor(m_anchor);
  return true;
}

void InstallHelpWindow() {
  SetHelpViewer([](const std::string& file, int command, int context) {
    if (!Window()) {
      Window() = new HelpWindow();
      ShowBeside(Window(), Window()->size());
    }
    Window()->ShowTopic(file, command, context);
  });
}

HelpWindow* ExistingHelpWindow() {
  return Window().data();
}

void CloseHelpWindow() {
  delete Window().data();
}

} // namespace kelt
