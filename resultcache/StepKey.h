// The key of a cacheable step's result: a canonical, versioned text of
// everything that decides what the step makes, and its SHA-256, which
// names the action record in a store. Names are project-relative and the
// installation's files are named below $SDIR, $KDEV or $KDEVEPLD, so the
// same design in two checkouts, under two users, has the same key; no
// absolute path, user, host, time or licence setting goes in.
//
//   KELT step key 2
//   step implement
//   design cpu.1
//   design-type SCHEMATIC
//   family QF1200
//   part QF1204-84-3
//   option <key>=<value>          the option record, in its order
//   input <sha256> <name>         sorted by name, each once
//   missing <name>                looked for and not found
//   tool <sha256> <name>          each tool program by content
//   env <name>=<value>            the step's declared variables
//   env <name> unset
//   end
//
// Lines end with LF; a byte below 0x20 and "%" in a name or value are
// written as "%XX".
#pragma once

#include "flow/UpdateGraph.h"
#include "provenance/Statement.h"
#include "record/StepFacts.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelt::resultcache {

// Bump whenever the text above, or what goes into it, changes.
inline constexpr int kStepKeyVersion = 2;

struct KeyFile {
  std::string name;
  std::string sha256; // empty: looked for and missing
  bool operator==(const KeyFile&) const = default;
};

struct KeyVariable {
  std::string name;
  std::optional<std::string> value;
  bool operator==(const KeyVariable&) const = default;
};

struct StepKey {
  std::string step;
  std::string design;
  std::string designType;
  std::string family;
  std::string part;
  std::vector<flow::OptionEntry> options;
  std::vector<KeyFile> inputs;
  std::vector<KeyFile> tools;
  std::vector<KeyVariable> environment;
  bool operator==(const StepKey&) const = default;
};

std::string KeyText(const StepKey& key);
// The key of a text of this version; std::nullopt for any other text.
std::optional<StepKey> ReadKeyText(std::string_view text);
// The store's address of a key text: its SHA-256, lower-case hex.
std::string KeyOf(std::string_view text);

// The fields in which two keys differ ("the option QUIET", "the input
// SCH/CPU.1", "the tool qbuild", "the device", ...), for explaining a miss.
std::vector<std::string> KeyDifferences(const StepKey& stored,
                                        const StepKey& now);

// The steps whose results are cached: those that make data from files
// alone (never a window program, never the download).
bool Cacheable(const flow::UpdateNode& node);

// The environment variables the step's tools read besides the
// installation's places (which name files, and go in by content).
std::span<const char* const> DeclaredVariables(flow::UpdateStage stage);
// The device data the step's tools read, by portable name.
std::span<const char* const> DeviceDataNames(flow::UpdateStage stage);

using VariableLookup =
    std::function<std::optional<std::string>(const std::string&)>;

// The key of the step for these inputs (the observed set of a run, or the
// update graph's sets, each with its SHA-256), device and environment.
StepKey BuildStepKey(const flow::UpdateNode& node,
                     const flow::DesignFiles& design,
                     const flow::StepFacts& inputs,
                     const provenance::Device& device,
                     const VariableLookup& variable);

// The inputs the update graph names for the step, each with its SHA-256,
// and its option record as it stands: the key's inputs where no run of the
// step was observed.
flow::StepFacts PlannedInputs(const flow::UpdateNode& node,
                              const flow::DesignFiles& design);

// Fills the digests of the existing files from the facts of the same path
// in `known` (null entries skipped) where size and time are the same and
// the known stamp is trusted (flow::StampTrusted), as the content judge
// keeps them; the other files are read. A file that has its SHA-256
// already keeps it.
void DigestWithKnown(std::vector<flow::FileFacts>& files,
                     std::initializer_list<const flow::StepFacts*> known);

// The inputs its tools were seen to read when the step last ran (`last`,
// observed), as they are now, with the options it would run with now.
// Only these files are read, those whose digests neither `last` nor
// `planned` (the graph's inputs where read, else null) keep.
flow::StepFacts ObservedInputsNow(const flow::StepFacts& last,
                                  const std::vector<flow::OptionEntry>& options,
                                  const flow::StepFacts* planned);

// The process's environment.
std::optional<std::string> ProcessVariable(const std::string& name);

} // namespace kelt::resultcache
