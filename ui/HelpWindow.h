// The help window: shows the program's help file (HTML, one anchor per
// context number, "contents" for the contents) at the asked context.
#pragma once

#include <QWidget>

#include <string>

class QTextBrowser;

namespace kelt {

class HelpWindow : public QWidget {
  Q_OBJECT
public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Loads the file (again when it changed name) and shows the context, or
  // the contents for HELP_CONTENTS. False when the file cannot be read.
  bool ShowTopic(const std::string& file, int command, int context);
  // The anchor the window was last asked for.
  const QString& CurrentAnchor() const { return m_anchor; }
  QTextBrowser* Browser() const { return m_browser; }

private:
  QTextBrowser* m_browser = nullptr;
  std::string m_file;
  QString m_anchor;
};

// The anchor name of a help command and context.
QString HelpAnchor(int command, int context);

// Installs the viewer that routes every help request to the one help
// window, created on first use.
void InstallHelpWindow();
// The help window, if one was opened.
HelpWindow* ExistingHelpWindow();
// Closes and deletes the help window (before the application ends).
void CloseHelpWindow();

} // namespace kelt
