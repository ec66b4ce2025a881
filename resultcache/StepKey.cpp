// Writing, reading and comparing step keys, and the key of a step as it
// stands.
#include "StepKey.h"

#include "cache/ResultStore.h"
#include "core/Sha256.h"
#include "flow/StepOptions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

namespace kelt::resultcache {
namespace {

// Turns what decides a step's result into a StepKey, writes that as canonical text and reads it
// back. BuildStepKey fills the key from the inputs that PlannedInputs or ObservedInputsNow
// gathered; KeyText serialises it, KeyOf hashes the text, and ReadKeyText with KeyDifferences
// explains how a stored key departs from a present one. Since the address is a hash of the text,
// any change in field order, sorting or escaping gives other addresses. Both ways of gathering
// inputs digest the files before the key is built, so BuildStepKey reads an input itself only
// where its digest is lacking.
constexpr const char* kHeader = "KELT step key ";

// Escaping keeps one entry on one line: a newline, byte 10, gives 10 >> 4 = 0 and 10 & 15 = 10, so
// "%0A". "%" itself becomes "%25", which lets Unescaped tell an escape from plain text.
std::string Escaped(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, a byte from 0x80 up would be negative and count as below 0x20; as
    // unsigned char, UTF-8 text passes unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || c == '%') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// Undoes Escaped. Lower-case hex digits are accepted too; a "%" without two hex digits after it
// fails the whole text, and empty text gives an empty string.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: in "%0A", i is 0 and i + 2 = 2 is below the size 3,
    // while "%0" stops here.
    if (i + 2 >= text.size())
      return std::nullopt;
    const std::string hex(text.substr(i + 1, 2));
    if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
        !std::isxdigit(static_cast<unsigned char>(hex[1])))
      return std::nullopt;
    // Both characters are known to be hex digits here, so std::stoi cannot throw.
    out += static_cast<char>(std::stoi(hex, nullptr, 16));
    i += 2;
  }
  return out;
}

// Licence-server settings never go into a key: they do not change what a
// tool makes, and they differ between sites.
bool IsLicenceSetting(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // "LICEN" counts anywhere in the name, "LM_" only at its start: "lm_debug" is left out of the
  // key, "FILM_MODE" stays in.
  return upper.find("LICEN") != std::string::npos || upper.find("LM_") == 0;
}

// A file outside the project and the installation goes in by its content
// and base name: its place differs between machines.
std::string KeyName(const std::string& path, const std::string& project) {
  // A name still starting with "/" was not made portable, so only its last part is kept:
  // "/opt/lib/a.v" becomes "$OUTSIDE/a.v".
  std::string name = provenance::PortableName(path, project);
  if (!name.empty() && name.front() == '/')
    name = "$OUTSIDE/" + std::filesystem::path(name).filename().string();
  return name;
}

// C++ has no arrays of length zero, so this one holds a null that is not to be read;
// DeclaredVariables hands it out with length 0.
constexpr const char* kNoVariables[] = {nullptr};
constexpr const char* kNetlistVariables[] = {"SNL_OPTIONS"};
constexpr const char* kSynthesisVariables[] = {"SYNTHAR_OPTIONS"};
constexpr const char* kImplementationVariables[] = {"QBUILD_OPTIONS",
                                                    "EPFIT_OPTIONS"};
constexpr const char* kTimingVariables[] = {"TANLZ_OPTIONS"};

constexpr const char* kDeviceData[] = {"$SDIR/qmdevs.ptl",
                                       "$KDEV/data/partlist.kdv"};

} // namespace

// Writes the fields in one fixed order and sorts nothing itself: BuildStepKey has to supply inputs
// and tools in a stable order, or equal steps would get different hashes.
std::string KeyText(const StepKey& key) {
  // The version is part of the hashed text, so raising it changes the address of each key and
  // makes ReadKeyText refuse older texts.
  std::string text = kHeader + std::to_string(kStepKeyVersion) + "\n";
  auto line = [&](const char* field, const std::string& value) {
    text += field;
    text += ' ';
    text += Escaped(value);
    text += '\n';
  };
  line("step", key.step);
  line("design", key.design);
  line("design-type", key.designType);
  line("family", key.family);
  line("part", key.part);
  // Options keep the order of the record, so the same options in another order make another key.
  for (const flow::OptionEntry& o : key.options)
    text += "option " + Escaped(o.key) + "=" + Escaped(o.value) + "\n";
  // An empty digest selects the "missing" form, so a file that appears later changes the key even
  // though its name was listed before.
  for (const KeyFile& f : key.inputs)
    text += f.sha256.empty()
                ? "missing " + Escaped(f.name) + "\n"
                : "input " + f.sha256 + " " + Escaped(f.name) + "\n";
  // The "-" fills the digest's place, so that ReadKeyText can split tool lines at the first space
  // whether or not a digest is known.
  for (const KeyFile& t : key.tools)
    text += t.sha256.empty()
                ? "tool - " + Escaped(t.name) + "\n"
                : "tool " + t.sha256 + " " + Escaped(t.name) + "\n";
  // A variable set to nothing gives "env X=" and one not set gives "env X unset", so the two have
  // different keys.
  for (const KeyVariable& v : key.environment)
    text += v.value ? "env " + Escaped(v.name) + "=" + Escaped(*v.value) + "\n"
                    : "env " + Escaped(v.name) + " unset\n";
  text += "end\n";
  return text;
}

// Reads line by line and gives up at the first line it does not understand, so a caller never gets
// a partly filled key.
std::optional<StepKey> ReadKeyText(std::string_view text) {
  const std::string header = kHeader + std::to_string(kStepKeyVersion) + "\n";
  if (text.substr(0, header.size()) != header)
    return std::nullopt;
  text.remove_prefix(header.size());
  StepKey key;
  // Maps the fields that hold one value to the members of key, so one branch below can fill
  // whichever the line names.
  std::map<std::string, std::string*> single = {
      {"step", &key.step},
      {"design", &key.design},
      {"design-type", &key.designType},
      {"family", &key.family},
      {"part", &key.part}};
  bool ended = false;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    // Each line needs its LF, and nothing may follow "end"; text cut in mid-line or with more
    // appended is refused.
    if (eol == std::string_view::npos || ended)
      return std::nullopt;
    const std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol + 1);
    if (line == "end") {
      ended = true;
      continue;
    }
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos)
      return std::nullopt;
    const std::string field(line.substr(0, space));
    const std::string_view rest = line.substr(space + 1);
    if (const auto at = single.find(field); at != single.end()) {
      const auto value = Unescaped(rest);
      if (!value)
        return std::nullopt;
      *at->second = *value;
    } else if (field == "option" || field == "env") {
      // The first "=" divides name from value, so a value may hold more of them: "A=b=c" reads as
      // name A and value "b=c".
      const std::size_t eq = rest.find('=');
      if (field == "env" && eq == std::string_view::npos) {
        // " unset" is 6 characters long; the size test keeps the subtraction from wrapping round
        // on a shorter text.
        if (rest.size() < 6 || rest.substr(rest.size() - 6) != " unset")
          return std::nullopt;
        const auto name = Unescaped(rest.substr(0, rest.size() - 6));
        if (!name)
          return std::nullopt;
        key.environment.push_back({*name, std::nullopt});
        continue;
      }
      if (eq == std::string_view::npos)
        return std::nullopt;
      const auto name = Unescaped(rest.substr(0, eq));
      const auto value = Unescaped(rest.substr(eq + 1));
      if (!name || !value)
        return std::nullopt;
      if (field == "option")
        key.options.push_back({*name, *value});
      else
        key.environment.push_back({*name, *value});
    } else if (field == "missing") {
      const auto name = Unescaped(rest);
      if (!name)
        return std::nullopt;
      key.inputs.push_back({*name, {}});
    } else if (field == "input" || field == "tool") {
      const std::size_t gap = rest.find(' ');
      if (gap == std::string_view::npos)
        return std::nullopt;
      std::string digest(rest.substr(0, gap));
      const auto name = Unescaped(rest.substr(gap + 1));
      // A digest is either "-" or text that IsDigestText accepts; anything else makes the whole
      // key unreadable.
      if (!name || (digest != "-" && !cache::IsDigestText(digest)))
        return std::nullopt;
      // Back to the empty string that KeyFile uses for no digest, so KeyText writes the same tool
      // line again.
      if (digest == "-")
        digest.clear();
      (field == "input" ? key.inputs : key.tools).push_back({*name, digest});
    } else {
      return std::nullopt;
    }
  }
  // Without "end" the text may have been cut off at a line boundary, which the LF test in the loop
  // cannot notice.
  if (!ended)
    return std::nullopt;
  return key;
}

std::string KeyOf(std::string_view text) {
  return Sha256Hex(text);
}

// Compares field by field and returns phrases for a reader; equal keys give an empty list. Design
// name and type share one phrase, as do family and part, so a change in both is reported once.
std::vector<std::string> KeyDifferences(const StepKey& stored,
                                        const StepKey& now) {
  std::vector<std::string> out;
  if (stored.step != now.step)
    out.push_back("the step");
  if (stored.design != now.design || stored.designType != now.designType)
    out.push_back("the design");
  if (stored.family != now.family || stored.part != now.part)
    out.push_back("the device");
  // Makes each list a map from name to one comparable string, whatever its entry type. The decay
  // is needed because entry is a const reference, which would match neither type name.
  auto byName = [](const auto& list) {
    std::map<std::string, std::string> values;
    for (const auto& entry : list) {
      if constexpr (std::is_same_v<std::decay_t<decltype(entry)>,
                                   flow::OptionEntry>)
        values[entry.key] += entry.value + "\n";
      else if constexpr (std::is_same_v<std::decay_t<decltype(entry)>,
                                        KeyVariable>)
        values[entry.name] = entry.value ? "=" + *entry.value : "unset";
      else
        values[entry.name] = entry.sha256;
    }
    return values;
  };
  auto compare = [&](const auto& a, const auto& b, const std::string& what) {
    const auto left = byName(a);
    const auto right = byName(b);
    // The union of both sides' names lets one pass find entries that were added, removed or
    // changed, and the set puts them in name order.
    std::set<std::string> names;
    for (const auto& [name, value] : left)
      names.insert(name);
    for (const auto& [name, value] : right)
      names.insert(name);
    for (const std::string& name : names) {
      const auto l = left.find(name);
      const auto r = right.find(name);
      if (l == left.end())
        out.push_back("the " + what + " " + name + " (new)");
      else if (r == right.end())
        out.push_back("the " + what + " " + name + " (gone)");
      else if (l->second != r->second)
        out.push_back("the " + what + " " + name);
    }
  };
  compare(stored.options, now.options, "option");
  // Says so when the lists differ but their maps agree: A=1, B=2 against B=2, A=1 has no changed
  // option, yet the key text differs.
  if (stored.options != now.options &&
      byName(stored.options) == byName(now.options))
    out.push_back("the order of the options");
  compare(stored.inputs, now.inputs, "input");
  compare(stored.tools, now.tools, "tool");
  compare(stored.environment, now.environment, "variable");
  return out;
}

bool Cacheable(const flow::UpdateNode& node) {
  switch (node.stage) {
  case flow::UpdateStage::Netlist:
  case flow::UpdateStage::Synthesis:
  case flow::UpdateStage::Implementation:
  case flow::UpdateStage::TimingData:
    return true;
  case flow::UpdateStage::Download:
    break;
  }
  return false;
}

// The spans point at constant arrays of static duration, so callers may keep them. A stage that
// declares nothing gets an empty span.
std::span<const char* const> DeclaredVariables(flow::UpdateStage stage) {
  switch (stage) {
  case flow::UpdateStage::Netlist:
    return kNetlistVariables;
  case flow::UpdateStage::Synthesis:
    return kSynthesisVariables;
  case flow::UpdateStage::Implementation:
    return kImplementationVariables;
  case flow::UpdateStage::TimingData:
    return kTimingVariables;
  case flow::UpdateStage::Download:
    break;
  }
  return std::span<const char* const>(kNoVariables, 0);
}

std::span<const char* const> DeviceDataNames(flow::UpdateStage stage) {
  if (stage == flow::UpdateStage::Netlist ||
      stage == flow::UpdateStage::Download)
    return std::span<const char* const>(kDeviceData, 0);
  return kDeviceData;
}

// Gathers the key from the design, the device and the digests in inputs. Licence settings are
// filtered from both options and variables here, as KeyText writes whatever it is given.
StepKey BuildStepKey(const flow::UpdateNode& node,
                     const flow::DesignFiles& design,
                     const flow::StepFacts& inputs,
                     const provenance::Device& device,
                     const VariableLookup& variable) {
  const std::string& project = design.projectDirectory;
  StepKey key;
  key.step = node.name;
  key.design = design.designName;
  key.designType = design.designType;
  key.family = device.family;
  // Where no part is given, the device name takes its place, so the key still depends on the
  // chosen device.
  key.part = device.part.empty() ? device.device : device.part;
  for (const flow::OptionEntry& o : inputs.options)
    if (!IsLicenceSetting(o.key))
      key.options.push_back(o);
  // The map sorts the inputs by name and holds each name once, so the order in which they were
  // gathered does not reach the key.
  std::map<std::string, std::string> files;
  for (const flow::FileFacts& f : inputs.inputs) {
    std::string digest;
    if (f.exists)
      digest = f.sha256 ? *f.sha256
                        : FileSha256Hex(f.path).value_or(std::string(64, '0'));
    files[KeyName(f.path, project)] = digest;
  }
  // Device data counts as input even when the step's list does not name it. A name already present
  // keeps its digest, and a file that cannot be read gets an empty one, written as missing.
  for (const char* name : DeviceDataNames(node.stage))
    if (!files.count(name))
      files[name] =
          FileSha256Hex(provenance::PathOfName(name, project)).value_or("");
  for (const auto& [name, digest] : files)
    key.inputs.push_back({name, digest});
  for (const provenance::ToolProgram& tool :
       provenance::ToolPrograms(node, inputs, {}))
    key.tools.push_back({tool.name, tool.sha256.value_or("")});
  // Sorted by name so that the order in which ToolPrograms lists them does not affect the key.
  std::sort(key.tools.begin(), key.tools.end(),
            [](const KeyFile& a, const KeyFile& b) { return a.name < b.name; });
  for (const char* name : DeclaredVariables(node.stage))
    if (!IsLicenceSetting(name))
      key.environment.push_back({name, variable(name)});
  return key;
}

flow::StepFacts PlannedInputs(const flow::UpdateNode& node,
                              const flow::DesignFiles& design) {
  flow::StepFacts facts;
  facts.options = flow::CurrentOptions(node.options, design);
  NameResolver names;
  // File sets can overlap; a path is taken the first time it turns up and skipped afterwards.
  std::set<std::string> seen;
  for (flow::FileSet set : node.inputs)
    for (const std::string& path : flow::FilesOf(set, design, names))
      if (seen.insert(path).second)
        facts.inputs.push_back(flow::StatFacts(path));
  // The pointers are taken only after facts.inputs is complete, because a later push_back could
  // move its elements.
  std::vector<flow::FileFacts*> toRead;
  for (flow::FileFacts& f : facts.inputs)
    if (f.exists)
      toRead.push_back(&f);
  flow::DigestAll(toRead);
  return facts;
}

void DigestWithKnown(std::vector<flow::FileFacts>& files,
                     std::initializer_list<const flow::StepFacts*> known) {
  // emplace keeps the first entry for a path, so earlier facts in known win over later ones. The
  // map holds pointers into those facts, which must outlive this call.
  std::unordered_map<std::string, const flow::FileFacts*> byPath;
  for (const flow::StepFacts* facts : known)
    if (facts != nullptr)
      for (const flow::FileFacts& f : facts->inputs)
        if (f.exists && f.sha256 && f.hash && flow::StampTrusted(f))
          byPath.emplace(f.path, &f);
  std::vector<flow::FileFacts*> toRead;
  for (flow::FileFacts& f : files) {
    // A file whose digest is known already (as a restore will write it).
    if (!f.exists || f.sha256)
      continue;
    // A known digest is reused only when both size and modification time match; if either differs,
    // the file goes to DigestAll with the rest.
    const auto at = byPath.find(f.path);
    if (at != byPath.end() && at->second->size == f.size &&
        at->second->mtimeNs == f.mtimeNs) {
      f.hash = at->second->hash;
      f.sha256 = at->second->sha256;
    } else {
      toRead.push_back(&f);
    }
  }
  flow::DigestAll(toRead);
}

flow::StepFacts ObservedInputsNow(const flow::StepFacts& last,
                                  const std::vector<flow::OptionEntry>& options,
                                  const flow::StepFacts* planned) {
  flow::StepFacts now;
  now.observed = true;
  now.options = options;
  // Takes the paths of the last run and looks at each afresh, so a file deleted since then stays
  // in the list as not existing and BuildStepKey records it as missing.
  for (const flow::FileFacts& f : last.inputs) {
    flow::FileFacts taken = flow::StatFacts(f.path);
    taken.by = f.by;
    now.inputs.push_back(std::move(taken));
  }
  DigestWithKnown(now.inputs, {planned, &last});
  return now;
}

// Copies the value at once, since the text getenv points to may change when the environment does.
// A variable set to nothing gives an empty string, not nullopt.
std::optional<std::string> ProcessVariable(const std::string& name) {
  if (const char* value = std::getenv(name.c_str()))
    return std::string(value);
  return std::nullopt;
}

} // namespace kelt::resultcache
