// The engines an exploration can run on, by the name its settings give.
#pragma once

#include "ExploreEngine.h"

#include <memory>
#include <string>

namespace kelt::flow {

// The engine the settings name; nullptr with `error` set for an unknown one.
std::unique_ptr<ExploreEngine> MakeEngine(const EngineSettings& settings,
                                          const std::string& exploreDirectory,
                                          std::string& error);

} // namespace kelt::flow
