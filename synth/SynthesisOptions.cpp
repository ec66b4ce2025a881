// Storage of the synthesis option records and the entity-name rule.
#include "SynthesisOptions.h"

#include "synth/SynthesisBoxes.h"

namespace kelt {
namespace {

// Holds the one process-wide copy of both synthesis option records, together with tables that tie
// their fields to keys, limits and the output they affect. Beside the records it remembers the
// entity name last derived from a design name. That memory lets a reset of the advanced options
// keep the current entity, and lets a repeated design name pass without effect. The state is
// created on first use, so the accessors and the start-up hooks may run in any order.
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

// Entries hold member pointers rather than values, so the table belongs to no particular record
// and can be applied to any instance. An entry that sets no low or high takes the defaults of the
// table type.
const OptionTable<SynthesisOptionsRecord>& SynthesisOptionFields() {
  using R = SynthesisOptionsRecord;
  static const OptionTable<R> table = {
      {.name = "optimization",
       .key = "kept_optimization",
       .produces = "opt off|speed",
       .number = &R::optimization,
       .high = OPTIMIZE_SPEED},
      {.name = "cpuEffort",
       .key = "kept_cpuEffort",
       .produces = "cpu_effort medium|high",
       .number = &R::cpuEffort,
       .high = CPU_EFFORT_HIGH},
      {.name = "collapsing",
       .key = "kept_collapsing",
       .produces = "flatten low|medium|high",
       .number = &R::collapsing,
       .high = COLLAPSE_HIGH},
      {.name = "delayOn",
       .key = "kept_delayOn",
       .produces = "max_delay (with delay)",
       .number = &R::delayOn},
      {.name = "delay",
       .key = "kept_delay",
       .produces = "max_delay N",
       .number = &R::delay,
       .low = DELAY_MINIMUM,
       .high = DELAY_MAXIMUM},
      {.name = "generateSchematic",
       .key = "kept_generateSchematic",
       .produces = "schgen runs",
       .number = &R::generateSchematic},
      {.name = "addIoPads",
       .key = "kept_addIoPads",
       .produces = "snth -iopad",
       .number = &R::addIoPads},
      {.name = "packClbs",
       .key = "kept_packClbs",
       .produces = "snth -xtech",
       .number = &R::packClbs},
  };
  return table;
}

// The entity name is the one entry without a key: its value follows the design name instead,
// through DesignNameChanged.
const OptionTable<SynthesisAdvancedOptionsRecord>&
SynthesisAdvancedOptionFields() {
  using R = SynthesisAdvancedOptionsRecord;
  static const OptionTable<R> table = {
      {.name = "onlyCompileVhdl",
       .key = "kept_onlyCompileVhdl",
       .produces = "snth -vhdl only",
       .number = &R::onlyCompileVhdl},
      {.name = "removeRedundancy",
       .key = "kept_removeRedundancy",
       .produces = "redundancy_removal on",
       .number = &R::removeRedundancy},
      {.name = "ignoreTimestamps",
       .key = "kept_ignoreTimestamps",
       .produces = "snth -f",
       .number = &R::ignoreTimestamps},
      {.name = "entityName",
       .produces = "snth -synth ENTITY",
       .text = &R::entityName},
      // Its own key: KELT.INI matches keys in any case, and kept_Package is
      // the implementation dialog's device package.
      {.name = "package",
       .key = "kept_operatingPackage",
       .produces = "package TEXT",
       .text = &R::package},
      {.name = "process",
       .key = "kept_process",
       .produces = "process TEXT",
       .text = &R::process},
      {.name = "temperature",
       .key = "kept_temperature",
       .produces = "temperature TEXT",
       .text = &R::temperature},
      {.name = "voltage",
       .key = "kept_voltage",
       .produces = "voltage TEXT",
       .text = &R::voltage},
      {.name = "hierarchy",
       .key = "kept_hierarchy",
       .produces = "snth -fla_preopt|-fla_premap|-dis_preopt|-dis_premap",
       .number = &R::hierarchy,
       .high = HIER_DISSOLVE_POST},
      {.name = "iterations",
       .key = "kept_iterations",
       .produces = "snth -iterate N",
       .number = &R::iterations,
       .low = ITERATIONS_MINIMUM,
       .high = ITERATIONS_MAXIMUM},
  };
  return table;
}

// The reference is to the shared record itself, so a change made through it is seen by every later
// reader. It stays valid across a reset, which assigns new contents in place.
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
  // The fresh record has lost the entity name, and DesignNameChanged would not bring it back while
  // the design stays the same, so it is restored here.
  State().advanced.entityName = State().lastEntityName;
}

void DesignNameChanged(const std::string& name) {
  SynthesisState& state = State();
  SynthesisDebugBox("DBG: receive entname " + name + "\nlast was " +
                    state.lastEntityName);
  // The entity is the text before the first dot: "adder.vhd" gives "adder". Without a dot, find
  // returns npos and the whole name is taken.
  const std::string stem = name.substr(0, name.find('.'));
  // Only a new stem overwrites the option. Going from "adder.vhd" to "adder.1" changes nothing, so
  // an entity name edited in the options survives.
  if (stem != state.lastEntityName) {
    state.lastEntityName = stem;
    state.advanced.entityName = stem;
    SynthesisDebugBox("DBG: entname set to " + stem);
  }
}

// This is the stem from the design name, which can differ from the advanced record's entityName
// once that has been edited.
const std::string& LastEntityName() {
  return State().lastEntityName;
}

} // namespace kelt
