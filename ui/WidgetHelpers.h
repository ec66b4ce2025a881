// Small widget helpers every form uses: control names, accessible captions,
// Enter in a text box or a list.
#pragma once

#include <QObject>
#include <QString>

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

// Sets a widget's accessible name (screen readers and GUI tests see it).
void SetAccessibleCaption(QWidget* widget, const QString& caption);

// Gives a new control its name, the one tests and the help refer to.
template <typename W> W* Named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// Gives a new control its name and, from its caption without the blanks
// around it, its accessible name.
template <typename W>
W* Named(W* widget, const char* name, const char* caption) {
  SetAccessibleCaption(Named(widget, name),
                       QString::fromLatin1(caption).trimmed());
  return widget;
}

} // namespace kelt
