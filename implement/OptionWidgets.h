// How the two option dialogs build their controls: each carries its name as
// objectName and its caption, without the "&" of its access key, as its
// accessible name, so screen readers and GUI tests see what a user sees.
#pragma once

#include <QString>
#include <QWidget>

namespace kelt {

template <typename Control>
Control* MakeControl(QWidget* parent, const char* name, const char* caption) {
  auto* control = new Control(caption, parent);
  control->setObjectName(name);
  control->setAccessibleName(QString(caption).remove('&'));
  return control;
}

} // namespace kelt
