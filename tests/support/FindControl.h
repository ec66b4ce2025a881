// Finding a dialog's control by its objectName in widget tests; a missing
// control fails the test with the names that were found.
#pragma once

#include <QObject>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace kelt::test {

template <typename T> T* Child(QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(name);
  if (!child) {
    QStringList found;
    for (QObject* o : parent->findChildren<QObject*>()) {
      if (!o->objectName().isEmpty()) {
        found << o->objectName();
      }
    }
    ADD_FAILURE() << "no control " << name
                  << "; found: " << found.join(", ").toStdString();
  }
  return child;
}

} // namespace kelt::test
