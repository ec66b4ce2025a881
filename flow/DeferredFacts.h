// A step's facts before it runs, its inputs as the update graph names
// them: the options at once, the inputs with their digests only when first
// asked for. A restore by the inputs the step's last run was seen to read
// needs none of them, and the graph may name thousands of sheets.
#pragma once

#include "record/StepFacts.h"

#include <functional>
#include <optional>
#include <vector>

namespace kelt::flow {

class DeferredFacts {
public:
  // `read` gives the facts (inputs and options), and is called once at
  // most, when they are first asked for.
  DeferredFacts(std::vector<OptionEntry> options,
                std::function<StepFacts()> read);
  // Facts already read.
  explicit DeferredFacts(StepFacts facts);

  const std::vector<OptionEntry>& Options() const { return m_options; }
  // The facts, read now where they were not yet.
  const StepFacts& Facts();
  // The facts where they were read; nullptr before.
  const StepFacts* IfRead() const { return m_facts ? &*m_facts : nullptr; }

private:
  std::vector<OptionEntry> m_options;
  std::function<StepFacts()> m_read;
  std::optional<StepFacts> m_facts;
};

} // namespace kelt::flow
