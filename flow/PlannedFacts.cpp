// A step's facts before it runs, read when first asked for.
#include "PlannedFacts.h"

namespace kelt::flow {

PlannedFacts::PlannedFacts(std::vector<OptionEntry> options,
                           std::function<StepFacts()> read)
    : m_options(std::move(options)), m_read(std::move(read)) {}

PlannedFacts::PlannedFacts(StepFacts facts)
    : m_options(facts.options), m_facts(std::move(facts)) {}

const StepFacts& PlannedFacts::Facts() {
  if (!m_facts) {
    m_facts = m_read();
    m_read = nullptr;
  }
  return *m_facts;
}

} // namespace kelt::flow
