#include "PaneStateIcon.h"

#include <QStyle>

namespace kelt::flow {
namespace {

QStyle::StandardPixmap StateIcon(PaneState state) {
  switch (state) {
  case PaneState::Done:
    return QStyle::SP_DialogApplyButton;
  case PaneState::Failed:
    return QStyle::SP_MessageBoxCritical;
  case PaneState::Stopped:
    return QStyle::SP_MediaStop;
  case PaneState::OutOfDate:
    return QStyle::SP_MessageBoxWarning;
  case PaneState::Running:
    return QStyle::SP_BrowserReload;
  case PaneState::NotRun:
    return QStyle::SP_MediaPlay;
  case PaneState::NotApplicable:
    return QStyle::SP_DialogNoButton;
  case PaneState::Blocked:
    // Waiting for the step before it: a pause, where the styles draw their
    // "stop" much as their critical message.
    return QStyle::SP_MediaPause;
  }
  return QStyle::SP_MediaPlay;
}

} // namespace

QIcon PaneStateIcon(PaneState state, const QStyle& style) {
  return style.standardIcon(StateIcon(state));
}

} // namespace kelt::flow
