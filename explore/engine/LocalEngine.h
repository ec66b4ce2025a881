// The engine of this computer: at most N variant scripts at once, each
// started through the launcher in a session of its own, its end told by the
// launcher. Stop ends every variant and everything it started, which the
// launcher finds and reaps however far it strayed from the variant's session.
#pragma once

#include "ExploreEngine.h"

namespace kelt::flow {

std::unique_ptr<ExploreEngine> MakeLocalEngine(int parallel);

} // namespace kelt::flow
