// Why a step's result is not in the cache: its key now against the nearest
// key stored for the same step and design, field by field. Directory
// stores (the local one, a shared directory) are searched; of an HTTP
// store, which cannot list its records, the records its key index names
// (KeyIndex.h).
#pragma once

#include "cache/CacheSettings.h"
#include "flow/UpdateGraph.h"
#include "record/StepFacts.h"

#include <optional>
#include <string>
#include <vector>

namespace kelt::resultcache {

// The lines `kelt --cache-explain STEP` prints.
std::vector<std::string>
ExplainStep(const flow::UpdateNode& node, const flow::DesignFiles& design,
            const std::optional<flow::StepFacts>& lastGood,
            const cache::CacheSettings& settings);

} // namespace kelt::resultcache
