// Storage of the synthesis option records and the entity-name rule.
#include "SynthesisOptions.h"

#include "synth/SynthesisBoxes.h"

namespace kelt {
namespace {

struct SynthesisState {
  SynthesisOptionsRecord options;
  SynthesisAdvancedOptionsRecord advanced;
  std::string lastEntityName;
};

SynthesisState& State() {
  static SynthesisState state;
  return state;
}

} // namespace

SynthesisOptionsRecord& SynthesisOptions() {
  return State().options;
}

SynthesisAdvancedOptionsRecord& SynthesisAdvancedOptions() {
  return State().advanced;
}

void InitSynthesisOptions() {
  State().options = SynthesisOptionsRecord{};
}

void InitSynthesisAdvancedOptions() {
  State().advanced = SynthesisAdvancedOptionsRecord{};
  State().advanced.entityName = State().lastEntityName;
}

void DesignNameChanged(const std::string& name) {
  SynthesisState& state = State();
  SynthesisDebugBox("DBG: receive entname " + name + "\nlast was " +
                    state.lastEntityName);
  const std::string stem = name.substr(0, name.find('.'));
  if (stem != state.lastEntityName) {
    state.lastEntityName = stem;
    state.advanced.entityName = stem;
    SynthesisDebugBox("DBG: entname set to " + stem);
  }
}

const std::string& LastEntityName() {
  return State().lastEntityName;
}

} // namespace kelt
