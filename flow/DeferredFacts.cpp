// A step's facts before it runs, read when first asked for.
#include "DeferredFacts.h"

namespace kelt::flow {

DeferredFacts::DeferredFacts(std::vector<OptionEntry> options,
                             std::function<StepFacts()> read)
    : m_options(std::move(options)), m_read(std::move(read)) {}

DeferredFacts::DeferredFacts(StepFacts facts)
    : m_options(facts.options), m_facts(std::move(facts)) {}

const StepFacts& DeferredFacts::Facts() {
  if (!m_facts) {
    m_facts = m_read();
    m_read = nullptr;
  }
  return *m_facts;
}

} // namespace kelt::flow
