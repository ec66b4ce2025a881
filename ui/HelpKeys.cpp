// F1 and Help buttons over the one way help opens.
#include "HelpKeys.h"

#include "core/Help.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

namespace kelt {

void AttachHelpKey(QWidget* window, int context) {
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
  key->setObjectName("keyHelp");
  key->setContext(Qt::WindowShortcut);
  QObject::connect(key, &QShortcut::activated, window,
                   [context] { ShowHelpTopic(context); });
}

QPushButton* MakeHelpButton(QWidget* window, int context) {
  auto* button = new QPushButton(QStringLiteral("&Help"), window);
  button->setObjectName("cmdHelp");
  button->setAccessibleName(QStringLiteral("Help"));
  // Push buttons in a QDialog are auto-default otherwise, and Enter could then open help instead
  // of pressing the dialog's default button.
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, window,
                   [context] { ShowHelpTopic(context); });
  // Callers must not attach the key again: with two F1 shortcuts in one window Qt emits
  // activatedAmbiguously, not activated, and no topic opens.
  AttachHelpKey(window, context);
  return button;
}

} // namespace kelt
