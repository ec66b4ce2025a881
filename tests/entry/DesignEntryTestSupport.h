// Helpers for the design-entry and browse widget tests: controls found by
// their objectName (listing what was found when one is missing).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

// Readable failure output for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace kelt::test {

template <typename W> W* Control(QObject* root, const char* name) {
  W* widget = root->findChild<W*>(QLatin1String(name));
  if (widget == nullptr) {
    QStringList found;
    for (QObject* child : root->findChildren<QObject*>())
      if (!child->objectName().isEmpty())
        found << child->objectName();
    ADD_FAILURE() << "no control " << name << " of the wanted kind; found: "
                  << found.join(QStringLiteral(", ")).toStdString();
    throw std::runtime_error(std::string("missing control ") + name);
  }
  return widget;
}

} // namespace kelt::test
