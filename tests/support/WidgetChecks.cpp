// Keyboard and accessibility checks on real widgets.
#include "WidgetChecks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include <map>

namespace kelt::test {
namespace {

// What a reader should hear: a caption's "&" marks its shortcut only when
// the label has a buddy to give the focus to; otherwise it is shown.
QString Plain(QString text, bool mnemonic) {
  if (mnemonic)
    text.remove(QLatin1Char('&'));
  return text.trimmed();
}

// The application has no focus widget while none of its windows is active. The window's own record
// of its focused child then serves instead; the result can still be null.
QWidget* Focused(QWidget* window) {
  QWidget* focus = QApplication::focusWidget();
  return focus != nullptr ? focus : window->focusWidget();
}

void Activate(QWidget* window) {
  window->show();
  window->activateWindow();
  (void)QTest::qWaitForWindowActive(window);
}

} // namespace

std::string AccessibleName(QWidget* widget) {
  // Asks the interface that assistive technology uses, so the name includes what Qt derives from
  // text or buddies.
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  return iface != nullptr ? iface->text(QAccessible::Name).toStdString()
                          : std::string("(no accessible interface)");
}

std::vector<std::string> LabelsNotReadAsShown(QWidget* window) {
  std::vector<std::string> wrong;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    // A label showing a picture has no text to compare with.
    if (!label->pixmap().isNull())
      continue;
    // With a buddy "&Name" is shown as "Name"; without one "R&D" stays as it is. The name read out
    // is only trimmed, so a stray "&" in it counts as a difference.
    const QString shown = Plain(label->text(), label->buddy() != nullptr);
    const QString read =
        Plain(QString::fromStdString(AccessibleName(label)), false);
    if (read != shown)
      wrong.push_back(label->objectName().toStdString() + ": read '" +
                      read.toStdString() + "', shown '" + shown.toStdString() +
                      "'");
  }
  return wrong;
}

std::vector<std::string> FocusWithTab(QWidget* window, int presses) {
  Activate(window);
  std::vector<std::string> names;
  auto note = [&] {
    QWidget* focus = Focused(window);
    names.push_back(focus != nullptr ? focus->objectName().toStdString()
                                     : std::string("(none)"));
  };
  // The starting focus is noted before any key, so the result has presses + 1 entries.
  note();
  for (int i = 0; i < presses; ++i) {
    PressKey(window, Qt::Key_Tab);
    note();
  }
  return names;
}

namespace {

// The letter after a caption's single "&", lower case, or 0.
char MnemonicOf(const QString& caption) {
  // Stops one short of the end, so caption[i + 1] exists and a trailing "&" is ignored.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&'))
      continue;
    // A doubled "&" stands for a literal one and is stepped over whole: "A&&B &Copy" gives 'c',
    // not 'b'.
    if (caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    // A letter outside Latin-1 turns into 0 here and so counts as no shortcut.
    return static_cast<char>(caption[i + 1].toLower().toLatin1());
  }
  return 0;
}

} // namespace

std::vector<std::string> MnemonicClashes(QWidget* window) {
  std::map<char, std::vector<std::string>> users;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    // True only for widgets hidden themselves, so children of a window not yet shown are still
    // checked.
    if (widget->isHidden())
      continue;
    QString caption;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      caption = button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget);
             label != nullptr && label->buddy() != nullptr)
      caption = label->text();
    else if (auto* frame = qobject_cast<QGroupBox*>(widget))
      caption = frame->title();
    if (const char letter = MnemonicOf(caption))
      users[letter].push_back(widget->objectName().toStdString());
  }
  std::vector<std::string> clashes;
  // The map is sorted by letter, which gives the lines a fixed order. Two widgets on 'n' give a
  // line such as "n: first second", made of their object names.
  for (const auto& [letter, names] : users) {
    if (names.size() < 2)
      continue;
    std::string line = std::string(1, letter) + ":";
    for (const std::string& name : names)
      line += " " + name;
    clashes.push_back(line);
  }
  return clashes;
}

std::string FocusAfterAlt(QWidget* window, char letter) {
  Activate(window);
  QWidget* focus = Focused(window);
  // The key goes to the focused widget, as a real one would, and the focus is looked up again
  // afterwards because the shortcut may have moved it.
  QTest::keyClick(focus != nullptr ? focus : window, letter, Qt::AltModifier);
  QWidget* now = Focused(window);
  return now != nullptr ? now->objectName().toStdString()
                        : std::string("(none)");
}

// Does not activate the window; callers that need it active do so first, as FocusWithTab does.
void PressKey(QWidget* window, int key) {
  QWidget* focus = Focused(window);
  QTest::keyClick(focus != nullptr ? focus : window, static_cast<Qt::Key>(key));
}

} // namespace kelt::test
