// The result cache asked by a data-making step itself, just before its
// tools start: how a step run from the chart's buttons, from `kelt --run`
// (and so from every exploration variant) is restored instead of run. It
// asks what the update asks (UpdateJudge::Restore), over the monitor's run
// record, so a restored step is up to date by content afterwards.
#pragma once

#include <optional>
#include <string>

namespace kelt::flow {

// For the update step of that name: the words that say where its products
// came from, said on the message line; std::nullopt runs its tools (no
// cache, --no-cache, a miss, a step that is not cacheable, or the update
// has asked already).
std::optional<std::string> RestoreBeforeTools(const std::string& step);

} // namespace kelt::flow
