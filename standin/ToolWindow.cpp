// The window tools' part of the stand-in: a window titled after the tool
// that journals the keys typed into it. Built only into the program that
// links Qt; the static console build links ConsoleOnly.cpp instead.
#include "ToolWindow.h"

#include "ToolSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace kelt::standin {
namespace {

// A key event in the keystroke notation, so a journal compares directly
// with the script that was sent.
std::string Notation(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool alt = modifiers & Qt::AltModifier;
  bool shift = modifiers & Qt::ShiftModifier;
  const int key = event.key();

  std::string name;
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    name = "ENTER";
    break;
  case Qt::Key_Tab:
    name = "TAB";
    break;
  case Qt::Key_Backtab:
    name = "TAB";
    shift = true;
    break;
  case Qt::Key_Escape:
    name = "ESC";
    break;
  case Qt::Key_Backspace:
    name = "BACKSPACE";
    break;
  case Qt::Key_Delete:
    name = "DELETE";
    break;
  case Qt::Key_Insert:
    name = "INSERT";
    break;
  case Qt::Key_Home:
    name = "HOME";
    break;
  case Qt::Key_End:
    name = "END";
    break;
  case Qt::Key_PageUp:
    name = "PGUP";
    break;
  case Qt::Key_PageDown:
    name = "PGDN";
    break;
  case Qt::Key_Up:
    name = "UP";
    break;
  case Qt::Key_Down:
    name = "DOWN";
    break;
  case Qt::Key_Left:
    name = "LEFT";
    break;
  case Qt::Key_Right:
    name = "RIGHT";
    break;
  case Qt::Key_CapsLock:
    name = "CAPSLOCK";
    break;
  case Qt::Key_NumLock:
    name = "NUMLOCK";
    break;
  case Qt::Key_ScrollLock:
    name = "SCROLLLOCK";
    break;
  case Qt::Key_Print:
    name = "PRTSC";
    break;
  case Qt::Key_Help:
    name = "HELP";
    break;
  case Qt::Key_Clear:
    name = "CLEAR";
    break;
  case Qt::Key_Pause:
    name = "BREAK";
    break;
  default:
    if (key >= Qt::Key_F1 && key <= Qt::Key_F16) {
      name = "F" + std::to_string(key - Qt::Key_F1 + 1);
    }
  }

  std::string prefix;
  auto addModifiers = [&](bool withShift) {
    if (withShift) {
      prefix += '+';
    }
    if (ctrl) {
      prefix += '^';
    }
    if (alt) {
      prefix += '%';
    }
  };
  if (!name.empty()) {
    addModifiers(shift);
    return prefix + "{" + name + "}";
  }

  auto literal = [](char c) {
    return std::string("+^%~(){}").find(c) != std::string::npos
               ? std::string("{") + c + "}"
               : std::string(1, c);
  };
  if (ctrl || alt) {
    // The text of a Ctrl key is a control character: name the key instead.
    if (key >= 0x20 && key < 0x7f) {
      char c = static_cast<char>(key);
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
      addModifiers(shift);
      return prefix + literal(c);
    }
    return {};
  }
  std::string out;
  for (char c : event.text().toStdString()) {
    out += literal(c);
  }
  return out;
}

class StandinWindow final : public QWidget {
public:
  explicit StandinWindow(int closeAfterKeys)
      : m_closeAfterKeys(closeAfterKeys) {
    setWindowTitle(QString::fromStdString(ToolName()));
    setFocusPolicy(Qt::StrongFocus);
    resize(360, 160);
  }

protected:
  bool event(QEvent* e) override {
    // Tab and Backtab would move the focus instead of reaching the tool.
    if (e->type() == QEvent::KeyPress) {
      keyPressEvent(static_cast<QKeyEvent*>(e));
      return true;
    }
    if (e->type() == QEvent::WindowActivate && !m_ready) {
      m_ready = true;
      Journal("ready", {});
      const double stall = std::atof(Setting("STALL_AFTER_READY").c_str());
      if (stall > 0) {
        QTimer::singleShot(0, this, [stall] {
          std::this_thread::sleep_for(std::chrono::duration<double>(stall));
        });
      }
    }
    return QWidget::event(e);
  }

  void resizeEvent(QResizeEvent* e) override {
    Journal("size", {std::to_string(e->size().width()) + "x" +
                     std::to_string(e->size().height())});
    QWidget::resizeEvent(e);
  }

  void closeEvent(QCloseEvent* e) override {
    // Written while the window still exists: whoever sees it gone can rely
    // on the record.
    Journal("closed", {});
    QWidget::closeEvent(e);
  }

  void keyPressEvent(QKeyEvent* e) override {
    const std::string key = Notation(*e);
    if (key.empty()) {
      return; // a modifier key alone
    }
    Journal("key", {key});
    ++m_keys;
    if (m_closeAfterKeys > 0 && m_keys == m_closeAfterKeys) {
      QTimer::singleShot(0, this, &QWidget::close);
    }
  }

private:
  int m_closeAfterKeys;
  int m_keys = 0;
  bool m_ready = false;
};

} // namespace

bool CanShowWindows() {
  // Without a display a window tool runs windowless rather than abort.
  const char* display = std::getenv("DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return (display && *display) || (platform && *platform);
}

int RunWindow(int argc, char* argv[]) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(true);
  StandinWindow window(std::atoi(Setting("CLOSE_AFTER_KEYS").c_str()));
  const double seconds = std::atof(Setting("CLOSE_AFTER_SECONDS").c_str());
  if (seconds > 0) {
    QTimer::singleShot(static_cast<int>(seconds * 1000), &window,
                       &QWidget::close);
  }
  window.show();
  window.raise();
  window.activateWindow();
  return app.exec();
}

} // namespace kelt::standin
