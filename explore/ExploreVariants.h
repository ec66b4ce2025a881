// The variants of an exploration: ranges of placement and routing effort
// and up to two on/off switches of the implementation options, each
// combination one variant. A variant's options are asked for in the
// [variant] section of its copy's KELT.INI, which the start-up of the run
// without windows takes over into the implementation options, over what the
// project keeps.
#pragma once

#include "flow/KeptChoices.h"
#include "implement/QRVW01M.h"

#include <string>
#include <vector>

namespace kelt::flow {

inline constexpr int kMaxVariants = 64;
inline constexpr int kMaxSwitches = 2;
inline constexpr const char* kVariantSection = kAskedSection;

struct EffortRange {
  int first = 2;
  int last = 2;
};

struct ExploreChoice {
  EffortRange placement;
  EffortRange routing;
  std::vector<std::string> switches; // names as SwitchNames() spells them
};

struct Variant {
  int number = 0; // 1, 2, ...: its copy is explore/<number>
  int placement = 2;
  int routing = 2;
  std::vector<std::pair<std::string, bool>> switches; // name, on
};

// The 0/1 fields of the implementation options a variant may switch, in
// the options table's order.
const std::vector<std::string>& SwitchNames();
// The name as SwitchNames() spells it, matched in any case; empty when the
// word names no switch.
std::string CanonicalSwitch(const std::string& word);

// "1-4" or "3". Empty text when it is a range of efforts 1 to 4, else why
// not (an empty or reversed range, a value outside 1 to 4).
std::string ParseEffortRange(const std::string& text, EffortRange& range);

// How many variants the choice makes.
int VariantCount(const ExploreChoice& choice);
// Empty when the choice can run: the ranges inside 1 to 4 and not
// reversed, known switches, none twice, at most two, at most 64 variants.
std::string CheckChoice(const ExploreChoice& choice);
// Every combination, placement slowest, the last switch fastest.
std::vector<Variant> MakeVariants(const ExploreChoice& choice);

// "P2 R3 MergeFFIO=on": the options in one short text.
std::string VariantText(const Variant& variant);

// Writes the variant's options into the [variant] section of the KELT.INI
// file. False when it could not be written.
bool WriteVariantOptions(const std::string& iniFile, const Variant& variant);
// Takes the [variant] section of the KELT.INI file into the record: each
// field the section names with a value inside the field's range. False when
// the section names none (the record is then unchanged).
bool ReadVariantOptions(const std::string& iniFile,
                        ImplementationOptionsRecord& record);

} // namespace kelt::flow
