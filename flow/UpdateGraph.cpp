// The steps of the update and the files behind each set.
#include "UpdateGraph.h"

#include "core/FileLayer.h"
#include "implement/QRVW02M.h"
#include "project/ProjectIni.h"
#include "simulate/NetlistBranch.h"
#include "simulate/SimulationSteps.h"
#include "simulate/SimulatorScript.h"
#include "synth/SynthesisLines.h"
#include "synth/SynthesisOptions.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace kelt::flow {
namespace {

using enum FileSet;

constexpr FileSet kNetlistIn[] = {SchematicSheets};
constexpr FileSet kNetlistOut[] = {NetlisterReport};
constexpr FileSet kSynthesisIn[] = {DesignFile};
// The netlist first: it names the step's product in reasons.
constexpr FileSet kSynthesisOut[] = {SynthesisNetlist, SynthesisMade};
// A schematic is implemented from its sheets, a VHDL or ABEL design from
// its synthesised netlist: a synthesis that made the same netlist leaves
// the implementation up to date.
constexpr FileSet kImplementationIn[] = {SchematicSheets, SynthesisNetlist,
                                         GuideAndCstFiles};
// The configuration data first: they name the step's product in reasons.
constexpr FileSet kImplementationOut[] = {ImplementationOut,
                                          ImplementationMade};
constexpr FileSet kTimingIn[] = {TimingInputs, ImplementationOut};
constexpr FileSet kTimingOut[] = {TimingNetwork};
constexpr FileSet kDownloadIn[] = {ImplementationOut};

constexpr UpdateStage kAfterSynthesis[] = {UpdateStage::Synthesis};
constexpr UpdateStage kAfterImplementation[] = {UpdateStage::Netlist,
                                                UpdateStage::Implementation};
constexpr UpdateStage kAfterConfiguration[] = {UpdateStage::Implementation};

constexpr const char* kNetlisters[] = {"snl", "simprep"};
constexpr const char* kSynthesizer[] = {"snth"};
constexpr const char* kVendorChains[] = {"qbuild", "epfit"};
// simprep and snl also stand in kNetlisters, so a program name alone does not settle which step
// ran.
constexpr const char* kTimingRuns[] = {"runtsim", "simprep", "snl"};
constexpr const char* kCable[] = {"kdebug"};

const UpdateNode kGraph[] = {
    {UpdateStage::Netlist, "funcsim", "Functional Simulation",
     ChartStep::FunctionalSimulation, Applies::FunctionalSimulation, false,
     kNetlistIn, kNetlistOut, OptionSet::FunctionalNetlist,
     std::span<const UpdateStage>(), kNetlisters},
    {UpdateStage::Synthesis, "synth", "Synthesis", ChartStep::Implementation,
     Applies::Synthesized, false, kSynthesisIn, kSynthesisOut,
     OptionSet::Synthesis, std::span<const UpdateStage>(), kSynthesizer},
    {UpdateStage::Implementation, "implement", "Implementation",
     ChartStep::Implementation, Applies::Every, false, kImplementationIn,
     kImplementationOut, OptionSet::Implementation, kAfterSynthesis,
     kVendorChains},
    {UpdateStage::TimingData, "timesim", "Timing Simulation",
     ChartStep::TimingSimulation, Applies::TimingSimulation, false, kTimingIn,
     kTimingOut, OptionSet::TimingNetlist, kAfterImplementation, kTimingRuns},
    {UpdateStage::Download, "download", "Download", ChartStep::Download,
     Applies::Every, true, kDownloadIn, std::span<const FileSet>(),
     OptionSet::None, kAfterConfiguration, kCable},
};

// Cuts at the first dot: "A.B.C" gives "A". Without a dot, find returns npos and substr keeps the
// whole name.
std::string Stem(const std::string& designName) {
  return designName.substr(0, designName.find('.'));
}

std::string InProject(const DesignFiles& design, const std::string& name) {
  return JoinPath(design.projectDirectory, name);
}

bool IsSchematic(const DesignFiles& design) {
  return design.designType == "SCHEMATIC";
}

// The entity the synthesis names its products after.
std::string Entity(const DesignFiles& design) {
  // An entity name that is empty or all spaces counts as not set, and the lower-case stem of the
  // design name stands in: "BOARD.VHD" gives "board".
  const std::string& entity = SynthesisAdvancedOptions().entityName;
  return entity.find_first_not_of(' ') == std::string::npos
             ? LowerCase(Stem(design.designName))
             : entity;
}

// Adds the first candidate that exists or, with all set, each one that exists. If none does, the
// first candidate goes in under its expected name, so the judge can say which file is missing.
void AddKind(FileKind kind, const DesignFiles& design, NameResolver& names,
             std::vector<std::string>& out, bool all) {
  std::vector<std::string> candidates = CandidatePaths(kind, design, &names);
  bool any = false;
  for (const std::string& path : candidates) {
    const std::string onDisk = names.Resolve(path);
    if (Exist(onDisk)) {
      out.push_back(onDisk);
      any = true;
      if (!all)
        break;
    }
  }
  // Probing for files that may be absent is normal here, so no error state from it is left behind.
  ClearDosError();
  if (!any && !candidates.empty())
    out.push_back(names.Resolve(candidates.front()));
}

} // namespace

std::string TimingNetlisterOf(const DesignFiles& design) {
  // A missing file gives the default, with no box.
  const std::string mark =
      ReadIni(kSettingsSection, "FUNCSIM", "", 100,
              JoinPath(design.projectDirectory, kSettingsFileName));
  return TimingNetlister(design.family, mark,
                         DesignStemCutFromEnd(design.designName));
}

std::span<const UpdateNode> UpdateGraph() {
  return kGraph;
}

const UpdateNode& NodeOf(UpdateStage stage) {
  return kGraph[static_cast<std::size_t>(stage)];
}

bool NodeApplies(const UpdateNode& node, const DesignFiles& design) {
  switch (node.applies) {
  case Applies::FunctionalSimulation:
    return SimulationStepsFor(design.designType).functional;
  case Applies::TimingSimulation:
    return SimulationStepsFor(design.designType).timing;
  case Applies::Synthesized:
    return design.designType == "VHDL" || design.designType == "ABEL";
  case Applies::Every:
    return true;
  }
  return false;
}

std::vector<std::string> FilesOf(FileSet set, const DesignFiles& design,
                                 NameResolver& names) {
  std::vector<std::string> out;
  switch (set) {
  case SchematicSheets:
    if (IsSchematic(design)) {
      // Every sheet and symbol of the project's schematic directory: the
      // hierarchy may use any of them, and a sheet too many costs a stat.
      const std::string sch = names.Resolve(InProject(design, "SCH"));
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(sch, ec))
        if (entry.is_regular_file(ec))
          out.push_back(entry.path().string());
      if (out.empty())
        AddKind(FileKind::DesignSource, design, names, out, false);
    }
    break;
  case DesignFile:
    if (!IsSchematic(design))
      AddKind(FileKind::DesignSource, design, names, out, false);
    break;
  case SynthesisNetlist:
    if (!IsSchematic(design))
      out.push_back(
          names.Resolve(InProject(design, NetlistFile(Entity(design)))));
    break;
  case SynthesisMade:
    if (!IsSchematic(design)) {
      out.push_back(
          names.Resolve(InProject(design, CompiledFile(Entity(design)))));
      // The sheet is made only when asked for.
      if (SynthesisOptions().generateSchematic != 0)
        out.push_back(
            names.Resolve(InProject(design, SchematicFile(Entity(design)))));
    }
    break;
  case GuideAndCstFiles:
    for (FileKind kind : {FileKind::GuideFile, FileKind::ConstraintsFile})
      for (const std::string& path : CandidatePaths(kind, design, &names))
        out.push_back(names.Resolve(path));
    break;
  case NetlisterReport:
    // The report of the netlister the run takes: simprep's for QF1700 and
    // for a design with modules, snl's otherwise.
    if (IsSchematic(design))
      out.push_back(names.Resolve(InProject(
          design, FunctionalNetlister(design.family, design.designType,
                                      FunctionalModulesFlag()) == "simprep"
                      ? "simprep.out"
                      : "snl.log")));
    break;
  case ImplementationOut:
    AddKind(FileKind::ImplementationOutput, design, names, out, true);
    break;
  case ImplementationMade:
    // Every family's make tool (qbuild, and epfit for QF1700) writes the
    // translation and exports the timing data; a deleted or changed one is
    // made again by the implementation, not by the timing step that reads
    // it.
    for (FileKind kind : {FileKind::Translation, FileKind::TimingData})
      AddKind(kind, design, names, out, false);
    // QF1700's chain goes on, as its options ask, with the static timing
    // report, the pin freeze file and the programming image: a restored
    // fit brings them back, since their tools do not run then.
    if (design.family == "QF1700") {
      const EpldOptionsRecord epld = AcceptedEPLDOptions();
      const std::string stem = Stem(design.designName);
      for (const auto& [asked, extension] :
           {std::pair{epld.ProduceStaticTimRep, ".tim"},
            std::pair{epld.ProducePinFreezeFile, ".vmf"},
            std::pair{epld.ProduceDeviceProgData, ".img"}})
        if (asked == 1)
          out.push_back(names.Resolve(InProject(design, stem + extension)));
    }
    break;
  case TimingInputs:
    AddKind(FileKind::TimingData, design, names, out, false);
    break;
  case TimingNetwork:
    // The report of the netlister the run takes: simprep's (QF1700, and an
    // FPGA design marked TNL), snl's (QF1810); else the timing batch's log.
    {
      const std::string netlister = TimingNetlisterOf(design);
      out.push_back(names.Resolve(InProject(
          design, netlister == "simprep" ? "simprep.out"
                  : netlister == "snl"
                      ? "snl.log"
                      : DesignStemCutFromEnd(design.designName) + ".log")));
    }
    break;
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

} // namespace kelt::flow
