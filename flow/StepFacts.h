// What the run record keeps of a step's last good run for a design: when
// it ran, the facts of every input (taken when it started) and output
// (taken when it ended), and the options it ran with.
#pragma once

#include "ContentFacts.h"

#include <string>
#include <vector>

namespace kelt::flow {

struct OptionEntry {
  std::string key;
  std::string value;
  bool operator==(const OptionEntry&) const = default;
};

struct StepFacts {
  std::int64_t startedNs = 0;
  std::int64_t endedNs = 0;
  std::vector<FileFacts> inputs;
  std::vector<FileFacts> outputs;
  std::vector<OptionEntry> options;
};

} // namespace kelt::flow
