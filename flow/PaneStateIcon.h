// The picture of each state in the Flow Status pane: one of the style's
// standard icons, a different one for every state, so that the rows read
// apart at a glance (blocked is waiting, not failed).
#pragma once

#include "FlowPaneRows.h"

#include <QIcon>

class QStyle;

namespace kelt::flow {

QIcon PaneStateIcon(PaneState state, const QStyle& style);

} // namespace kelt::flow
