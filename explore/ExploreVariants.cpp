// Effort ranges, switches, the variants they make, and their options in a
// copy's KELT.INI.
#include "ExploreVariants.h"

#include "core/FileLayer.h"
#include "project/ProfileFile.h"

#include <algorithm>

namespace kelt::flow {
namespace {

// A whole number of one or two digits, else -1.
int SmallNumber(const std::string& text) {
  // all_of holds for empty text, hence the separate test. Two digits at most keep stoi from
  // overflowing, and the unsigned char keeps isdigit defined for bytes above 127.
  if (text.empty() || text.size() > 2 ||
      !std::all_of(text.begin(), text.end(),
                   [](unsigned char c) { return std::isdigit(c); }))
    return -1;
  return std::stoi(text);
}

bool InEffortRange(int value) {
  return value >= kEffortMinimum && value <= kEffortMaximum;
}

int RangeSize(const EffortRange& range) {
  return range.last - range.first + 1;
}

} // namespace

// Collected on the first call and kept, in the order of ImplementationOptionFields.
const std::vector<std::string>& SwitchNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> switches;
    for (const auto& field : ImplementationOptionFields())
      if (IsSwitch(field))
        switches.emplace_back(field.name);
    return switches;
  }();
  return names;
}

// Answers with the field's own spelling whatever the user typed, so the key written to KELT.INI is
// the one ReadVariantOptions looks up. Empty means unknown.
std::string CanonicalSwitch(const std::string& word) {
  for (const std::string& name : SwitchNames())
    if (SameLetters(name, word))
      return name;
  return {};
}

std::string ParseEffortRange(const std::string& text, EffortRange& range) {
  const std::size_t dash = text.find('-');
  // Without a dash, substr takes the whole text and both ends are equal: "3" means 3-3. "2-" and
  // "-3" leave one end empty, and "1-2-3" leaves "2-3" as the upper end, which is no number.
  const std::string from = text.substr(0, dash);
  const std::string to =
      dash == std::string::npos ? from : text.substr(dash + 1);
  if (text.empty() || from.empty() || to.empty())
    return "the range '" + text + "' is empty: give FROM-TO, such as 1-4";
  const int first = SmallNumber(from);
  const int last = SmallNumber(to);
  // SmallNumber's -1 falls outside as well, so text that is no number gets this message too.
  if (!InEffortRange(first) || !InEffortRange(last))
    return "the range '" + text + "' is not within efforts 1 to 4";
  if (first > last)
    return "the range '" + text + "' is reversed: give the lower effort first";
  // Set only after all checks, so a refused text leaves the caller's range alone.
  range = {first, last};
  return {};
}

// Placement 1-4, routing 2-3 and one switch make 4 * 2 * 2 = 16.
int VariantCount(const ExploreChoice& choice) {
  return RangeSize(choice.placement) * RangeSize(choice.routing) *
         (1 << std::min<std::size_t>(choice.switches.size(), 30));
}

// The ranges come first because a reversed one would make RangeSize, and so the count below, zero
// or negative.
std::string CheckChoice(const ExploreChoice& choice) {
  for (const EffortRange* range : {&choice.placement, &choice.routing})
    if (!InEffortRange(range->first) || !InEffortRange(range->last) ||
        range->first > range->last)
      return "an effort range must lie within 1 to 4, the lower effort first";
  for (std::size_t i = 0; i < choice.switches.size(); ++i) {
    if (CanonicalSwitch(choice.switches[i]).empty()) {
      std::string known;
      for (const std::string& name : SwitchNames())
        known += (known.empty() ? "" : ", ") + name;
      return "unknown switch '" + choice.switches[i] + "' (one of " + known +
             ")";
    }
    // Uses the comparison of CanonicalSwitch, so a switch repeated in another accepted spelling is
    // caught as well.
    for (std::size_t j = 0; j < i; ++j)
      if (SameLetters(choice.switches[i], choice.switches[j]))
        return "the switch " + choice.switches[i] + " is given twice";
  }
  if (VariantCount(choice) > kMaxVariants)
    return std::to_string(VariantCount(choice)) +
           " variants are too many: at most 64 run in one exploration";
  if (static_cast<int>(choice.switches.size()) > kMaxSwitches)
    return "at most two switches can be explored";
  return {};
}

// Expects a choice that CheckChoice accepted. Numbers start at 1 and follow the loops, placement
// outermost, so the same choice gives each variant the same number again.
std::vector<Variant> MakeVariants(const ExploreChoice& choice) {
  std::vector<Variant> variants;
  const int switchCombinations = 1 << choice.switches.size();
  for (int p = choice.placement.first; p <= choice.placement.last; ++p)
    for (int r = choice.routing.first; r <= choice.routing.last; ++r)
      for (int bits = 0; bits < switchCombinations; ++bits) {
        Variant v;
        v.number = static_cast<int>(variants.size()) + 1;
        v.placement = p;
        v.routing = r;
        for (std::size_t s = 0; s < choice.switches.size(); ++s) {
          // The first switch takes the highest bit, so the last one changes fastest. With two
          // switches, bits 0 to 3 give off/off, off/on, on/off, on/on; bits = 2 shifts by 1 for
          // the first (on) and by 0 for the second (off).
          const int shift = static_cast<int>(choice.switches.size() - 1 - s);
          v.switches.emplace_back(CanonicalSwitch(choice.switches[s]),
                                  ((bits >> shift) & 1) != 0);
        }
        variants.push_back(std::move(v));
      }
  return variants;
}

std::string VariantText(const Variant& variant) {
  std::string text = "P" + std::to_string(variant.placement) + " R" +
                     std::to_string(variant.routing);
  for (const auto& [name, on] : variant.switches)
    text += " " + name + (on ? "=on" : "=off");
  return text;
}

// Stops writing at the first failure, and what was written before it stays in the file. Switches
// outside the exploration are not touched.
bool WriteVariantOptions(const std::string& iniFile, const Variant& variant) {
  bool written = WriteProfileValue(iniFile, kVariantSection, "Placement",
                                   std::to_string(variant.placement)) &&
                 WriteProfileValue(iniFile, kVariantSection, "Routing",
                                   std::to_string(variant.routing));
  for (const auto& [name, on] : variant.switches)
    written = written &&
              WriteProfileValue(iniFile, kVariantSection, name, on ? "1" : "0");
  return written;
}

// Fields the section lacks keep what the record already held, so the caller fills in the base
// options first. False means that no option was found.
bool ReadVariantOptions(const std::string& iniFile,
                        ImplementationOptionsRecord& record) {
  bool any = false;
  for (const auto& field : ImplementationOptionFields()) {
    const ProfileValue value =
        ReadProfileValue(iniFile, kVariantSection, field.name);
    if (!value.found)
      continue;
    any = true;
    SetFieldText(record, field, value.value);
  }
  return any;
}

} // namespace kelt::flow
