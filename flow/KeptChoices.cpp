// The option records' tables, walked over KELT.INI.
#include "KeptChoices.h"

#include "core/FileLayer.h"
#include "implement/CORK01M.h"
#include "implement/QRVW01M.h"
#include "implement/QRVW02M.h"
#include "project/ProfileFile.h"
#include "project/ProjectIni.h"
#include "synth/SynthesisOptions.h"

#include <QSettings>

#include <vector>

namespace kelt::flow {
namespace {

// Carries option values between the records in memory and the project's KELT.INI. Fields() ties
// each kept key to its record's getter and setter; LoadProjectChoices walks it to set the records
// and KeepChoices walks it to write back what changed. Both take their section from StoreSection,
// so they agree on the place as long as the switch stays the same. On loading, later steps
// overwrite earlier ones: an adopted section is merged first, then the kept values are set, then
// the asked-for ones.
constexpr const char* kSwitchKey = "flow/keepChoices";

// Every kept field of every record.
const std::vector<BoundOption>& Fields() {
  static const std::vector<BoundOption> fields = [] {
    std::vector<BoundOption> all;
    BindOptions(ImplementationOptionFields(), &ImplementationOptions, all);
    BindOptions(EpldOptionFields(), &EpldOptions, all);
    BindOptions(SynthesisOptionFields(), &SynthesisOptions, all);
    BindOptions(SynthesisAdvancedOptionFields(), &SynthesisAdvancedOptions,
                all);
    BindOptions(ImplementationDialogFields(), &ImplementationDialog, all);
    // Fields without a key are not kept. Dropping them here lets the loops over Fields() use
    // field.key without a null check.
    std::erase_if(all, [](const BoundOption& f) { return f.key == nullptr; });
    return all;
  }();
  return fields;
}

// A value no field holds: the key is not in the file.
constexpr const char* kAbsent = "\x01";

// Where the choices are kept: the project's for good, or the window's
// session's while the switch is off.
const char* StoreSection() {
  // The switch is read at each call, so turning it takes effect at the next load or keep.
  return KeepingChoices() ? kSettingsSection : kSessionSection;
}

std::string Kept(const BoundOption& field, const std::string& ini,
                 const char* section) {
  // A missing key comes back as kAbsent, which keeps it distinct from a key stored with an empty
  // value.
  return ReadIni(section, field.key, kAbsent, 50, ini);
}

// Set while this process is the window that writes [session].
bool g_windowSession = false;

void ClearSession() {
  const std::string ini = ProjectIniPath();
  if (Exist(ini))
    RemoveProfileSection(ini, kSessionSection);
  ClearDosError();
}

// The options of a section of the file that the implementation options
// can take, by field name.
std::vector<std::pair<std::string, std::string>>
SectionOptions(const std::string& ini, const char* section) {
  std::vector<std::pair<std::string, std::string>> options;
  for (const auto& field : ImplementationOptionFields()) {
    const ProfileValue value = ReadProfileValue(ini, section, field.name);
    // The value is tried on a throwaway record, so one the field cannot take is left out and the
    // live options stay untouched.
    ImplementationOptionsRecord scratch;
    if (value.found && SetFieldText(scratch, field, value.value))
      options.emplace_back(field.name, value.value);
  }
  ClearDosError();
  return options;
}

// Names that are unknown or have no key are skipped and do not count as failures. The first failed
// write ends the loop, with the fields before it already written.
bool WriteKept(
    const std::string& ini,
    const std::vector<std::pair<std::string, std::string>>& options) {
  for (const auto& [name, value] : options) {
    const auto* field = FindField(ImplementationOptionFields(), name);
    if (field == nullptr || field->key == nullptr)
      continue;
    if (!WriteProfileValue(ini, kSettingsSection, field->key, value))
      return false;
  }
  return true;
}

void SetImplementationOptions(
    const std::vector<std::pair<std::string, std::string>>& options) {
  for (const auto& [name, value] : options)
    if (const auto* field = FindField(ImplementationOptionFields(), name))
      SetFieldText(ImplementationOptions(), *field, value);
}

// An earlier Adopt's [implement] section into the kept choices, then away.
void TakeOverAdopted(const std::string& ini) {
  const auto adopted = SectionOptions(ini, kAdoptedSection);
  // The section is removed only after WriteKept succeeds; otherwise it stays for the next load to
  // take over.
  if (!adopted.empty() && WriteKept(ini, adopted))
    RemoveProfileSection(ini, kAdoptedSection);
  ClearDosError();
}

} // namespace

bool KeepingChoices() {
  return QSettings().value(kSwitchKey, true).toBool();
}

void SetKeepingChoices(bool keep) {
  QSettings().setValue(kSwitchKey, keep);
}

void LoadProjectChoices() {
  const std::string ini = ProjectIniPath();
  const bool there = Exist(ini);
  ClearDosError();
  if (!there)
    return;
  TakeOverAdopted(ini);
  const char* section = StoreSection();
  for (const BoundOption& field : Fields()) {
    const std::string value = Kept(field, ini, section);
    // A field with no stored value is left as it is, so the defaults set earlier show through.
    if (value != kAbsent)
      field.set(value);
  }
  // Set last, so that a variant's options win over the kept values just loaded.
  SetImplementationOptions(AskedOptions(ini));
}

void KeepChoices() {
  // With the switch off, only the process that began a window session may write.
  if (!KeepingChoices() && !g_windowSession)
    return;
  const std::string ini = ProjectIniPath();
  const bool there = Exist(ini);
  ClearDosError();
  if (!there)
    return;
  const char* section = StoreSection();
  for (const BoundOption& field : Fields()) {
    const std::string now = field.get();
    const std::string kept = Kept(field, ini, section);
    // With default 1 and no key, a value of 1 writes nothing and 2 is stored. Going back to 1
    // later differs from the stored 2, so 1 is written out and the key remains.
    if (now != (kept == kAbsent ? field.byDefault : kept))
      WriteIni(section, field.key, now, ini);
  }
}

void BeginWindowSession() {
  g_windowSession = true;
  ClearSession();
}

void EndWindowSession() {
  // A process that never began a session must not empty the section, which may belong to an open
  // window.
  if (!g_windowSession)
    return;
  g_windowSession = false;
  ClearSession();
}

std::vector<std::pair<std::string, std::string>>
AskedOptions(const std::string& iniFile) {
  return SectionOptions(iniFile, kAskedSection);
}

bool KeepAdoptedOptions(
    const std::string& iniFile,
    const std::vector<std::pair<std::string, std::string>>& options) {
  // The record is set before the file is written, so the options hold in this process even when
  // false is returned.
  SetImplementationOptions(options);
  const bool written = WriteKept(iniFile, options);
  ClearDosError();
  return written;
}

} // namespace kelt::flow
