// What the run record keeps of a step's last good run for a design: when
// it ran, the facts of every input (taken when it started) and output
// (taken when it ended), and the options it ran with. Where its tools'
// runs were observed, the inputs are what they read, ran and looked for
// (an input that does not exist is a name looked for and missing), each
// with the tool; the files they wrote are kept too, to be shown.
#pragma once

#include "ContentFacts.h"

#include <optional>
#include <string>
#include <string_view>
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
  bool observed = false;
  std::vector<FileFacts> written;
};

// The facts as one text, as the run record keeps them (a step's facts are
// always read and written whole), and back; std::nullopt for a text that
// is not such.
std::string EncodeFacts(const StepFacts& facts);
std::optional<StepFacts> DecodeFacts(std::string_view text);

} // namespace kelt::flow
