// Small widget helpers shared by the design-entry and browse dialogs.
#pragma once

#include <QObject>

#include <functional>

class QLineEdit;
class QWidget;

namespace kelt {

// Runs a handler for Enter (or Return) in a text box or a list and swallows
// the key, so the dialog does not also press its default button (a list
// would otherwise pass the key on after activating its item).
class EnterKeyFilter : public QObject {
public:
  EnterKeyFilter(QWidget* box, std::function<void()> onEnter);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::function<void()> m_onEnter;
};

// Gives a new control its name, the one tests and the help refer to.
template <typename W> W* Named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// Sets a widget's accessible name (screen readers and GUI tests see it).
void SetAccessibleCaption(QWidget* widget, const QString& caption);

} // namespace kelt
