// Option entries from the option records, through the modules' own writers
// of the option texts.
#include "StepOptions.h"

#include "core/FileLayer.h"
#include "implement/ImplementationRun.h"
#include "implement/QRVW01M.h"
#include "implement/QRVW02M.h"
#include "implement/VendorProfiles.h"
#include "project/ProjectStatus.h"
#include "simulate/NetlistBranch.h"
#include "synth/SynthesisLines.h"
#include "synth/SynthesisOptions.h"

#include <algorithm>

namespace kelt::flow {
namespace {

// Builds a step's options as key and value entries and tells how two such lists differ.
// CurrentOptions picks the texts for the option set, and AddLines cuts them into entries with the
// help of Lines and Trim. OptionChange then words the first difference between an earlier list and
// a new one. OptionFileDiffers works without entries: it compares the bytes of the option file
// with the text that would be written now.
std::string Trim(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
    text.pop_back();
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The lines of a text, line ends of any kind.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    // Each line end character ends a piece, and empty pieces are dropped, so a CR LF pair needs no
    // special case: "a\r\nb" gives "a", an empty piece between the two characters, and "b". Blank
    // lines vanish the same way.
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos)
      end = text.size();
    if (end > at)
      lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// " key=value" or "key value" lines as entries.
void AddLines(const std::string& text, char separator,
              std::vector<OptionEntry>& out) {
  for (const std::string& raw : Lines(text)) {
    // Trimmed before the search, or the leading space of " key value" would be taken for the
    // separator.
    const std::string line = Trim(raw);
    // Only the first separator splits, so a value may contain more of them: "a=b=c" becomes key
    // "a" with value "b=c".
    const std::size_t at = line.find(separator);
    if (at == std::string::npos)
      out.push_back({line, "on"});
    else
      out.push_back({Trim(line.substr(0, at)), Trim(line.substr(at + 1))});
  }
}

// For the wording only; entries are compared by their raw keys.
std::string Shown(const std::string& key) {
  std::string text = key;
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

bool IsEpld(const DesignFiles& design) {
  return design.family == "QF1700";
}

std::string SynthIni(const DesignFiles& design) {
  return SynthIniText(SynthesisOptions(), SynthesisAdvancedOptions(),
                      design.family);
}

} // namespace

std::vector<OptionEntry> CurrentOptions(OptionSet set,
                                        const DesignFiles& design) {
  std::vector<OptionEntry> out;
  switch (set) {
  case OptionSet::None:
    break;
  case OptionSet::Synthesis: {
    AddLines(SynthIni(design), ' ', out);
    const SynthesisAdvancedOptionsRecord& advanced = SynthesisAdvancedOptions();
    out.push_back(
        {"synthesis command",
         SynthCommand(SynthesisOptions(), advanced, advanced.entityName)
             .Text()});
    break;
  }
  case OptionSet::FunctionalNetlist:
    // Which netlister runs decides what the step makes.
    out.push_back(
        {"netlister", FunctionalNetlister(design.family, design.designType,
                                          FunctionalModulesFlag())});
    break;
  case OptionSet::TimingNetlist:
    out.push_back({"netlister", TimingNetlisterOf(design)});
    break;
  case OptionSet::Implementation:
    out.push_back({"part", Trim(ProjectStatus(STATUS_PART))});
    if (IsEpld(design)) {
      // As the run takes them: it proposes the design's stem for an empty
      // signature, as its dialog does.
      const EpldOptionsRecord epld = AcceptedEPLDOptions();
      // Lines has already removed the line ends, so this separator is never found and each whole
      // line becomes a key with the value "on".
      AddLines(EpfitOptText(epld), '\n', out);
      // The choices EPFIT.OPT does not hold: the fitter's targets.
      for (const auto& field : EpldOptionFields())
        if (*field.label != '\0')
          out.push_back({field.label, FieldText(epld, field)});
    } else {
      const ProfileOptions profile =
          BuildProfileOptions(design.family, ImplementationOptions(), {});
      AddLines(profile.HTR, '=', out);
      for (const std::string* line :
           {&profile.QDLPREP, &profile.KMODS, &profile.QDLMAP, &profile.VGN})
        if (!line->empty()) {
          // The key is the first two words and the value the rest: "tool -x 3 4" gives "tool -x"
          // and "3 4". In a line without a space, npos + 1 wraps to 0 and the second search fails
          // too, so the whole line is the key.
          const std::size_t word = line->find(' ', line->find(' ') + 1);
          out.push_back(
              {line->substr(0, word), word == std::string::npos
                                          ? std::string()
                                          : Trim(line->substr(word + 1))});
        }
      out.push_back({"qbuild -b", QbuildBSwitch() ? "on" : "off"});
    }
    break;
  }
  return out;
}

std::string OptionChange(const std::vector<OptionEntry>& before,
                         const std::vector<OptionEntry>& now) {
  // A null result means the key is absent, which must stay distinct from an entry whose value is
  // empty.
  auto find = [](const std::vector<OptionEntry>& list,
                 const std::string& key) -> const std::string* {
    for (const OptionEntry& e : list)
      if (e.key == key)
        return &e.value;
    return nullptr;
  };
  auto text = [](const std::string* value) {
    return value == nullptr ? std::string("(none)")
           : value->empty() ? std::string("(empty)")
                            : *value;
  };
  for (const OptionEntry& e : now) {
    const std::string* old = find(before, e.key);
    if (old == nullptr || *old != e.value)
      return Shown(e.key) + " " + text(old) + " \u2192 " + text(&e.value);
  }
  // Reached only when each current entry has an equal earlier one, so what can still differ is a
  // key that has gone.
  for (const OptionEntry& e : before)
    if (find(now, e.key) == nullptr)
      return Shown(e.key) + " " + text(&e.value) + " \u2192 (none)";
  return {};
}

std::string OptionFileDiffers(OptionSet set, const DesignFiles& design) {
  std::string name;
  std::string wanted;
  switch (set) {
  case OptionSet::None:
  case OptionSet::FunctionalNetlist:
  case OptionSet::TimingNetlist:
    return {};
  case OptionSet::Synthesis:
    name = "synth.ini";
    // The comparison below is byte for byte, so the closing line end has to be part of the wanted
    // text.
    wanted = SynthIni(design) + "\r\n";
    break;
  case OptionSet::Implementation:
    if (IsEpld(design)) {
      name = "EPFIT.OPT";
      wanted = EpfitOptText(AcceptedEPLDOptions());
    } else {
      name = "HTR.PRO";
      wanted =
          BuildProfileOptions(design.family, ImplementationOptions(), {}).HTR;
    }
    break;
  }
  const std::string path = ResolvePath(JoinPath(design.projectDirectory, name));
  const bool there = Exist(path);
  const std::string bytes = there ? ReadFileBytes(path) : std::string();
  // Looking for and reading the file may leave an error set; it is cleared so that later code does
  // not take it for its own.
  ClearDosError();
  // A file that does not exist counts as differing, so its name is returned.
  return there && bytes == wanted ? std::string() : name;
}

} // namespace kelt::flow
