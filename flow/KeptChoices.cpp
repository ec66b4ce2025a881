// The option records' fields by name, in KELT.INI.
#include "KeptChoices.h"

#include "core/FileLayer.h"
#include "implement/CORK01M.h"
#include "implement/QRVW01M.h"
#include "implement/QRVW02M.h"
#include "project/ProjectIni.h"
#include "synth/SynthesisOptions.h"

#include <QSettings>

#include <charconv>
#include <functional>
#include <vector>

namespace kelt::flow {
namespace {

// Carries option fields between the records in memory and the project's ini file by way of one
// table. Each entry has a key, a default and functions that read and set its field as text, so
// restoring and keeping are loops over the same list. Both do nothing when the switch is off or
// the ini file does not exist. Restoring sets only fields the file has; keeping writes only those
// whose text differs from the file's, or from the default where the file has none. The switch
// itself lives in QSettings, apart from the project.
constexpr const char* kSwitchKey = "flow/keepChoices";

// One kept field: its key, how to read it from the records and how to set
// it, and its default.
struct Field {
  std::string key;
  std::function<std::string()> get;
  std::function<void(const std::string&)> set;
  std::string byDefault;
};

// Works for a member that converts to and from int, such as a bool, which is kept as 0 or 1. The
// record is passed as a function and asked for at each read or set, so no address of a record is
// stored.
template <typename Record, typename Member>
Field IntField(const char* name, Record& (*record)(), Member Record::*member,
               const Record& defaults) {
  return {std::string("kept_") + name,
          [record, member] {
            return std::to_string(static_cast<int>(record().*member));
          },
          [record, member](const std::string& text) {
            int value = 0;
            const auto [end, ec] =
                std::from_chars(text.data(), text.data() + text.size(), value);
            // The whole text must be a number that fits an int: "12x" stops at the x and an empty
            // text gives an error, and in both cases the field stays as it was.
            if (ec == std::errc() && end == text.data() + text.size())
              record().*member = static_cast<Member>(value);
          },
          std::to_string(static_cast<int>(defaults.*member))};
}

template <typename Record>
Field TextField(const char* name, Record& (*record)(),
                std::string Record::*member, const Record& defaults) {
  return {
      std::string("kept_") + name,
      [record, member] { return record().*member; },
      [record, member](const std::string& text) { record().*member = text; },
      defaults.*member};
}

// Restoring and keeping both go through this list, so one line added here makes a field last. The
// list is built once, at the first call.
const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = [] {
    using I = ImplementationOptionsRecord;
    using E = EpldOptionsRecord;
    using S = SynthesisOptionsRecord;
    using A = SynthesisAdvancedOptionsRecord;
    // Freshly made records supply the defaults. Each default is copied into its Field as text, so
    // these locals may go when the list is built.
    const I i;
    const E e;
    const S s;
    const A a;
    auto* impl = &ImplementationOptions;
    auto* epld = &EpldOptions;
    auto* syn = &SynthesisOptions;
    auto* adv = &SynthesisAdvancedOptions;
    using D = ImplementationDialogState;
    const D d;
    auto* dialog = &ImplementationDialog;
    return std::vector<Field>{
        IntField("Placement", impl, &I::Placement, i),
        IntField("Routing", impl, &I::Routing, i),
        IntField("KDEVPerformance", impl, &I::KDEVPerformance, i),
        IntField("PackDesign", impl, &I::PackDesign, i),
        IntField("TrimUnconnected", impl, &I::TrimUnconnected, i),
        IntField("MergeFFIO", impl, &I::MergeFFIO, i),
        IntField("UseGlobalBuffers", impl, &I::UseGlobalBuffers, i),
        IntField("CreateRPMS", impl, &I::CreateRPMS, i),
        IntField("UnusedGlobalBuffers", impl, &I::UnusedGlobalBuffers, i),
        IntField("CLBS", impl, &I::CLBS, i),
        // The EPLD signature is the project's epld_signature already.
        IntField("IgnorePinAss", epld, &E::IgnorePinAss, e),
        IntField("FreezePins", epld, &E::FreezePins, e),
        IntField("DriveUnusedIO", epld, &E::DriveUnusedIO, e),
        IntField("ProduceStaticTimRep", epld, &E::ProduceStaticTimRep, e),
        IntField("ProducePinFreezeFile", epld, &E::ProducePinFreezeFile, e),
        IntField("ProduceDeviceProgData", epld, &E::ProduceDeviceProgData, e),
        IntField("optimization", syn, &S::optimization, s),
        IntField("cpuEffort", syn, &S::cpuEffort, s),
        IntField("collapsing", syn, &S::collapsing, s),
        IntField("delayOn", syn, &S::delayOn, s),
        IntField("delay", syn, &S::delay, s),
        IntField("generateSchematic", syn, &S::generateSchematic, s),
        IntField("addIoPads", syn, &S::addIoPads, s),
        IntField("packClbs", syn, &S::packClbs, s),
        // The entity name follows the design and is not kept.
        IntField("onlyCompileVhdl", adv, &A::onlyCompileVhdl, a),
        IntField("removeRedundancy", adv, &A::removeRedundancy, a),
        IntField("ignoreTimestamps", adv, &A::ignoreTimestamps, a),
        IntField("hierarchy", adv, &A::hierarchy, a),
        IntField("iterations", adv, &A::iterations, a),
        TextField("package", adv, &A::package, a),
        TextField("process", adv, &A::process, a),
        TextField("temperature", adv, &A::temperature, a),
        TextField("voltage", adv, &A::voltage, a),
        // The implementation dialog's device, so that it opens with the
        // device design_part names. Guide and constraints file names may be
        // longer than a KELT.INI value and are not kept.
        TextField("Part", dialog, &D::Part, d),
        TextField("Package", dialog, &D::Package, d),
        TextField("Speed", dialog, &D::Speed, d),
        IntField("ProduceConfig", dialog, &D::ProduceConfig, d),
        IntField("RunSynthesisOnly", dialog, &D::RunSynthesisOnly, d),
    };
  }();
  return fields;
}

// A value no field holds: the key is not in the file.
constexpr const char* kAbsent = "\x01";

// Gives kAbsent back when the key is missing, which lets the callers tell a field not kept from
// one kept with some value.
std::string Kept(const Field& field, const std::string& ini) {
  return ReadIni(kSettingsSection, field.key, kAbsent, 50, ini);
}

} // namespace

bool KeepingChoices() {
  return QSettings().value(kSwitchKey, true).toBool();
}

void SetKeepingChoices(bool keep) {
  QSettings().setValue(kSwitchKey, keep);
}

void RestoreChoices() {
  if (!KeepingChoices())
    return;
  const std::string ini = ProjectIniPath();
  // The answer is held in a variable so that the error state can be cleared before either way out,
  // and looking for the file leaves no error behind for the caller.
  const bool there = Exist(ini);
  ClearDosError();
  if (!there)
    return;
  // A field without a key is left alone, not set to byDefault, so the records must have their
  // defaults before this runs.
  for (const Field& field : Fields()) {
    const std::string value = Kept(field, ini);
    if (value != kAbsent)
      field.set(value);
  }
}

void KeepChoices() {
  if (!KeepingChoices())
    return;
  const std::string ini = ProjectIniPath();
  const bool there = Exist(ini);
  ClearDosError();
  if (!there)
    return;
  for (const Field& field : Fields()) {
    const std::string now = field.get();
    const std::string kept = Kept(field, ini);
    // With default 0 and no key, a field at 0 writes nothing and one at 1 writes 1. Set back to 0
    // later, it differs from the kept 1, so 0 is written; the key is not removed.
    if (now != (kept == kAbsent ? field.byDefault : kept))
      WriteIni(kSettingsSection, field.key, now, ini);
  }
}

} // namespace kelt::flow
