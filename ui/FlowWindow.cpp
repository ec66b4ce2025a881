/*
 * Keeps two program-wide window pointers, which the setters replace and the getters read back.
 */
#include "FlowWindow.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace kelt {
namespace {

// A QPointer turns null when its widget is destroyed, so FlowWindow() then takes its fallbacks
// rather than returning a dangling pointer.
QPointer<QWidget> g_flowWindow;
QPointer<QWidget> g_dockedWindow;

} // namespace

void SetFlowWindow(QWidget* window) {
  g_flowWindow = window;
}

QWidget* FlowWindow() {
  if (g_flowWindow != nullptr)
    return g_flowWindow;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QLatin1String("FMMAIN"))
      return widget;
  return QApplication::activeWindow();
}

void SetDockedWindow(QWidget* window) {
  g_dockedWindow = window;
}

QWidget* DockedWindow() {
  return g_dockedWindow;
}

} // namespace kelt
