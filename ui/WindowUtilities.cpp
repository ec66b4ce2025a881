// Window helpers: centring, the guarded dialog show, the upper-case filter.
#include "WindowUtilities.h"

#include "FlowWindow.h"
#include "core/ErrorReporting.h"
#include "core/WaitState.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace kelt {

double DialogTwipsPerPixel(const QWidget* widget) {
  const QScreen* screen = widget->screen();
  const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
  return dpi > 0 ? 1440.0 / dpi : 15.0;
}
namespace {

// The dialogs ShowDialog has open, outermost first.
std::vector<QPointer<QDialog>>& OpenDialogs() {
  static std::vector<QPointer<QDialog>> open;
  return open;
}

// The innermost open dialog, or none.
QDialog* Innermost() {
  std::vector<QPointer<QDialog>>& open = OpenDialogs();
  while (!open.empty() && open.back().isNull())
    open.pop_back();
  return open.empty() ? nullptr : open.back().data();
}

} // namespace

// Moves a window's frame to its corner once, as soon as it has a frame.
class FrameCorner final : public QObject {
public:
  FrameCorner(QWidget* window, QPoint corner)
      : m_window(window), m_corner(corner) {
    // The last placement holds: an earlier one still waiting goes.
    for (QObject* earlier : window->findChildren<QObject*>(
             QStringLiteral("frameCorner"), Qt::FindDirectChildrenOnly))
      delete earlier;
    setObjectName(QStringLiteral("frameCorner"));
    setParent(window);
    window->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_window &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        m_window->frameGeometry() != m_window->geometry()) {
      m_window->removeEventFilter(this);
      if (m_window->frameGeometry().topLeft() != m_corner)
        m_window->move(m_corner);
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }

private:
  QWidget* m_window;
  QPoint m_corner;
};

void CenterForm(QWidget* window) {
  if (window == nullptr || window->isMinimized() || window->isMaximized() ||
      window->isFullScreen())
    return;
  QScreen* screen = window->screen();
  if (screen == nullptr)
    screen = QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return;
  // A window not shown yet still has its default size; its first show
  // gives it the size of its layout, so centre that size.
  if (!window->isVisible() && !window->testAttribute(Qt::WA_Resized))
    window->adjustSize();
  const QRect area = screen->geometry();
  const QSize size = window->frameGeometry().size();
  window->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
}

QRect PlaceBeside(const QRect& anchorFrame, QSize frame, const QRect& area,
                  bool belowFirst, QSize minimum) {
  frame = frame.boundedTo(area.size());
  const int gap = 4;
  auto clampedX = [&](int x) {
    return std::clamp(x, area.left(), area.right() + 1 - frame.width());
  };
  auto clampedY = [&](int y) {
    return std::clamp(y, area.top(), area.bottom() + 1 - frame.height());
  };
  const QRect right(
      QPoint(anchorFrame.right() + 1 + gap, clampedY(anchorFrame.top())),
      frame);
  const QRect below(
      QPoint(clampedX(anchorFrame.left()), anchorFrame.bottom() + 1 + gap),
      frame);
  const QRect left(QPoint(anchorFrame.left() - gap - frame.width(),
                          clampedY(anchorFrame.top())),
                   frame);
  const QRect above(QPoint(clampedX(anchorFrame.left()),
                           anchorFrame.top() - gap - frame.height()),
                    frame);
  const std::vector<QRect> sides =
      belowFirst ? std::vector<QRect>{below, right, above, left}
                 : std::vector<QRect>{right, below, left, above};
  for (const QRect& side : sides)
    if (area.contains(side))
      return side;
  // Made smaller to fit a side, where the window allows it.
  if (minimum.isValid()) {
    const int rightRoom = area.right() - anchorFrame.right() - gap;
    const int leftRoom = anchorFrame.left() - area.left() - gap;
    const int belowRoom = area.bottom() - anchorFrame.bottom() - gap;
    const int aboveRoom = anchorFrame.top() - area.top() - gap;
    const QRect narrowRight(right.topLeft(), QSize(rightRoom, frame.height()));
    const QRect narrowLeft(QPoint(area.left(), left.top()),
                           QSize(leftRoom, frame.height()));
    const QRect lowBelow(below.topLeft(), QSize(frame.width(), belowRoom));
    const QRect lowAbove(QPoint(above.left(), area.top()),
                         QSize(frame.width(), aboveRoom));
    const std::vector<QRect> smaller =
        belowFirst
            ? std::vector<QRect>{lowBelow, narrowRight, lowAbove, narrowLeft}
            : std::vector<QRect>{narrowRight, lowBelow, narrowLeft, lowAbove};
    // Not below half its size: a sliver beside the window helps no one.
    const QSize least = minimum.expandedTo(frame / 2);
    for (const QRect& side : smaller)
      if (side.width() >= least.width() && side.height() >= least.height() &&
          area.contains(side))
        return side;
  }
  // No side has room: inside the area, covering the least of the anchor.
  QRect best;
  long long bestCover = -1;
  for (const QRect& side : sides) {
    const QRect inside(QPoint(clampedX(side.left()), clampedY(side.top())),
                       frame);
    const QRect cover = inside.intersected(anchorFrame);
    const long long covered =
        static_cast<long long>(cover.width()) * cover.height();
    if (bestCover < 0 || covered < bestCover) {
      best = inside;
      bestCover = covered;
    }
  }
  return best;
}

QRect ShowBeside(QWidget* window, QSize wanted, const QWidget* anchor,
                 bool belowFirst) {
  if (window == nullptr)
    return {};
  if (anchor == nullptr)
    anchor = FlowWindow();
  if (anchor == nullptr || !anchor->isVisible() || anchor == window) {
    window->resize(wanted);
    return {};
  }
  const QScreen* screen = anchor->screen();
  if (screen == nullptr)
    return {};
  // A few pixels off the edges: decorations come in whole device pixels,
  // which at a scale of 2 are half pixels here.
  QRect area = screen->availableGeometry().adjusted(4, 4, -4, -4);
  if (window->layout() != nullptr)
    window->layout()->activate();
  // The window manager's decorations, as it gave them to the anchor.
  const QRect outer = anchor->frameGeometry();
  const QRect inner = anchor->geometry();
  // The docked window is part of the main window's place on the screen.
  QRect avoided = outer;
  const QWidget* docked = DockedWindow();
  if (anchor == FlowWindow() && docked != nullptr && docked != window &&
      docked->isVisible())
    avoided = outer.united(docked->frameGeometry());
  const QMargins decoration(
      inner.left() - outer.left(), inner.top() - outer.top(),
      outer.right() - inner.right(), outer.bottom() - inner.bottom());
  const QSize extra(decoration.left() + decoration.right(),
                    decoration.top() + decoration.bottom());
  // At a scale factor a window manager may put a first frame a title's
  // height lower than asked: a window as high as the screen keeps that
  // room free, so its bottom stays on the screen.
  area.setBottom(area.bottom() - decoration.top());
  const QSize frame = (wanted + extra).boundedTo(area.size());
  // What the window's layout lets it shrink to (set on the window when the
  // layout was activated above), at least its own hint.
  const QSize least =
      window->minimumSize().expandedTo(window->minimumSizeHint());
  const QSize minimum =
      least.isValid() && !least.isEmpty() ? least + extra : QSize();
  const QRect placed = PlaceBeside(avoided, frame, area, belowFirst, minimum);
  window->resize(placed.size() - extra);
  // A window that cannot be as small as asked stays inside the area.
  const QSize made = window->size() + extra;
  QPoint corner = placed.topLeft();
  corner.setX(std::max(area.left(),
                       std::min(corner.x(), area.right() + 1 - made.width())));
  corner.setY(std::max(
      area.top(), std::min(corner.y(), area.bottom() + 1 - made.height())));
  // A window that has not been on the screen yet has no decorations Qt
  // knows of: where the frame is to be is asked for with them taken off,
  // and once the window manager has framed it, the frame is put where it
  // was meant to be (managers differ in where they put the first frame).
  const bool framed = window->testAttribute(Qt::WA_WState_Created) &&
                      window->frameGeometry() != window->geometry();
  if (framed) {
    window->move(corner);
  } else {
    window->move(corner - QPoint(decoration.left(), decoration.top()));
    new FrameCorner(window, corner);
  }
  return QRect(corner, made);
}

int ShowDialog(QWidget* parent, QDialog* dialog, bool modal) {
  if (dialog == nullptr)
    return -1;
  if (ProgramEnding())
    return QDialog::Rejected;
  // The guard: while a dialog is open, only it may open one over itself.
  QDialog* open = Innermost();
  if (open != nullptr && (parent == nullptr || parent->window() != open))
    return -1;
  OpenDialogs().emplace_back(dialog);
  // Disabling the parent takes the keyboard focus from its window, which
  // would then give it to whatever control comes first when it is active
  // again: the control that had it gets it back.
  QPointer<QWidget> focused =
      parent != nullptr ? parent->window()->focusWidget() : nullptr;
  if (parent != nullptr)
    parent->setEnabled(false);
  // The dialog itself must stay usable although its parent is disabled.
  dialog->setEnabled(true);
  int result = 0;
  if (modal) {
    // Modal to its parent's windows only: the help window is not one.
    if (dialog->parentWidget() != nullptr)
      dialog->setWindowModality(Qt::WindowModal);
    result = dialog->exec();
  } else {
    dialog->show();
    result = QDialog::Accepted;
  }
  std::vector<QPointer<QDialog>>& dialogs = OpenDialogs();
  for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
    if (it->data() == dialog) {
      dialogs.erase(std::next(it).base());
      break;
    }
  }
  if (parent != nullptr)
    parent->setEnabled(true);
  if (focused != nullptr && focused->isEnabled() && focused->isVisible())
    focused->setFocus(Qt::OtherFocusReason);
  return result;
}

bool DialogGuardSet() {
  return Innermost() != nullptr;
}

QWidget* DialogOwner(QWidget* fallback) {
  QDialog* open = Innermost();
  return open != nullptr ? open : fallback;
}

bool UpperCaseFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress)
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const QString text = key->text();
  if (text.isEmpty() || !text.at(0).isLetter())
    return QObject::eventFilter(watched, event);
  QString upper;
  for (const QChar c : text)
    upper.append(QChar(ToUpperCode(c.unicode())));
  if (upper == text)
    return QObject::eventFilter(watched, event);
  QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), upper,
                     key->isAutoRepeat(), key->count());
  QCoreApplication::sendEvent(watched, &replaced);
  return true;
}

void InstallUpperCase(QLineEdit* box) {
  if (box == nullptr)
    return;
  static auto* filter = new UpperCaseFilter(QCoreApplication::instance());
  box->installEventFilter(filter);
}

} // namespace kelt
