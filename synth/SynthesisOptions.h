// The two process-wide records of the VHDL synthesis options (what the
// dialogs SYNO01F and SYNA01F show and change), their start-up defaults, and
// the entity name that follows the current design. Nothing here is written
// to disk; the synthesis run turns the records into synth.ini lines and
// command-line flags.
#pragma once

#include "core/OptionTable.h"

#include <string>

namespace kelt {

// Optimization choices.
inline constexpr int OPTIMIZE_NONE = 0;
inline constexpr int OPTIMIZE_AREA = 1;
inline constexpr int OPTIMIZE_SPEED = 2;
// CPU effort choices.
inline constexpr int CPU_EFFORT_LOW = 0;
inline constexpr int CPU_EFFORT_MEDIUM = 1;
inline constexpr int CPU_EFFORT_HIGH = 2;
// Collapsing choices.
inline constexpr int COLLAPSE_OFF = 0;
inline constexpr int COLLAPSE_LOW = 1;
inline constexpr int COLLAPSE_MEDIUM = 2;
inline constexpr int COLLAPSE_HIGH = 3;
// Hierarchy choices.
inline constexpr int HIER_MAINTAIN = 0;
inline constexpr int HIER_FLATTEN_PRE = 1;
inline constexpr int HIER_FLATTEN_POST = 2;
inline constexpr int HIER_DISSOLVE_PRE = 3;
inline constexpr int HIER_DISSOLVE_POST = 4;

// Ranges of the delay target (ns) and of the iteration count.
inline constexpr int DELAY_MINIMUM = 0;
inline constexpr int DELAY_MAXIMUM = 100;
inline constexpr int ITERATIONS_MINIMUM = 1;
inline constexpr int ITERATIONS_MAXIMUM = 9;

// Behind SYNO01F. Flags are 0 or 1.
struct SynthesisOptionsRecord {
  int optimization = OPTIMIZE_AREA;
  int cpuEffort = CPU_EFFORT_HIGH;
  int collapsing = COLLAPSE_OFF;
  int delayOn = 0;
  int delay = 50;
  int generateSchematic = 1;
  int addIoPads = 1;
  int packClbs = 1;

  bool operator==(const SynthesisOptionsRecord&) const = default;
};

// Behind SYNA01F. Flags are 0 or 1; the texts are kept as typed.
struct SynthesisAdvancedOptionsRecord {
  int onlyCompileVhdl = 0;
  int removeRedundancy = 1;
  int ignoreTimestamps = 0;
  std::string entityName;
  std::string package;
  std::string process;
  std::string temperature;
  std::string voltage;
  int hierarchy = HIER_MAINTAIN;
  int iterations = 1;

  bool operator==(const SynthesisAdvancedOptionsRecord&) const = default;
};

// The records' fields: name, KELT.INI key, the synth.ini line or snth flag
// each produces, range; defaults as initialized above. The entity name
// follows the design and is not kept.
const OptionTable<SynthesisOptionsRecord>& SynthesisOptionFields();
const OptionTable<SynthesisAdvancedOptionsRecord>&
SynthesisAdvancedOptionFields();

// The process-wide records, alive for the whole run.
SynthesisOptionsRecord& SynthesisOptions();
SynthesisAdvancedOptionsRecord& SynthesisAdvancedOptions();

// Start-up defaults. The advanced defaults keep the entity name of the
// design already loaded by the start-up checks (which run first), so that
// the current design can be synthesised without choosing it again.
void InitSynthesisOptions();
void InitSynthesisAdvancedOptions();

// The status table's design-name hook: the entity name follows the design
// name up to its first "." whenever that stem changes (compared with case),
// overwriting an edit made in SYNA01F.
void DesignNameChanged(const std::string& name);
// The last stem DesignNameChanged received.
const std::string& LastEntityName();

} // namespace kelt
