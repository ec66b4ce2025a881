// A step's facts as the run record keeps them, through DecodeFacts: any
// bytes decode or are refused without harm, and facts that decode encode
// to a text that decodes to the same facts.
#include "record/StepFacts.h"
#include "tests/support/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace kelt::flow;
  using kelt::fuzz::Require;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<StepFacts> facts = DecodeFacts(text);
  if (!facts)
    return 0;
  const std::optional<StepFacts> again = DecodeFacts(EncodeFacts(*facts));
  Require(again.has_value());
  Require(again->inputs == facts->inputs);
  Require(again->outputs == facts->outputs);
  Require(again->options == facts->options);
  return 0;
}
