// The steps of the update and the files behind each set.
#include "UpdateGraph.h"

#include "core/FileLayer.h"
#include "synth/SynthesisLines.h"
#include "synth/SynthesisOptions.h"

#include <algorithm>
#include <filesystem>

namespace kelt::flow {
namespace {

using enum FileSet;

constexpr FileSet kNetlistIn[] = {SchematicSheets};
constexpr FileSet kNetlistOut[] = {NetlisterReport};
constexpr FileSet kSynthesisIn[] = {DesignFile};
constexpr FileSet kSynthesisOut[] = {SynthesisNetlist};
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
constexpr const char* kTimingRuns[] = {"runtsim", "simprep", "snl"};
constexpr const char* kCable[] = {"kdebug"};

const UpdateNode kGraph[] = {
    {UpdateStage::Netlist, "funcsim", "Functional Simulation",
     ChartStep::FunctionalSimulation, Applies::Schematic, false, kNetlistIn,
     kNetlistOut, OptionSet::None, std::span<const UpdateStage>(), kNetlisters},
    {UpdateStage::Synthesis, "synth", "Synthesis", ChartStep::Implementation,
     Applies::Synthesized, false, kSynthesisIn, kSynthesisOut,
     OptionSet::Synthesis, std::span<const UpdateStage>(), kSynthesizer},
    {UpdateStage::Implementation, "implement", "Implementation",
     ChartStep::Implementation, Applies::Every, false, kImplementationIn,
     kImplementationOut, OptionSet::Implementation, kAfterSynthesis,
     kVendorChains},
    {UpdateStage::TimingData, "timesim", "Timing Simulation",
     ChartStep::TimingSimulation, Applies::Schematic, false, kTimingIn,
     kTimingOut, OptionSet::None, kAfterImplementation, kTimingRuns},
    {UpdateStage::Download, "download", "Download", ChartStep::Download,
     Applies::Every, true, kDownloadIn, std::span<const FileSet>(),
     OptionSet::None, kAfterConfiguration, kCable},
};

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
  const std::string& entity = SynthesisAdvancedOptions().entityName;
  return entity.find_first_not_of(' ') == std::string::npos
             ? LowerCase(Stem(design.designName))
             : entity;
}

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
  ClearDosError();
  if (!any && !candidates.empty())
    out.push_back(names.Resolve(candidates.front()));
}

} // namespace

std::span<const UpdateNode> UpdateGraph() {
  return kGraph;
}

const UpdateNode& NodeOf(UpdateStage stage) {
  return kGraph[static_cast<std::size_t>(stage)];
}

bool NodeApplies(const UpdateNode& node, const DesignFiles& design) {
  switch (node.applies) {
  case Applies::Schematic:
    return IsSchematic(design);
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
  case GuideAndCstFiles:
    for (FileKind kind : {FileKind::GuideFile, FileKind::ConstraintsFile})
      for (const std::string& path : CandidatePaths(kind, design, &names))
        out.push_back(names.Resolve(path));
    break;
  case NetlisterReport:
    if (IsSchematic(design))
      AddKind(FileKind::SimulationData, design, names, out, false);
    break;
  case ImplementationOut:
    AddKind(FileKind::ImplementationOutput, design, names, out, true);
    break;
  case ImplementationMade:
    // The make tools of the FPGA families and of QF1700 write the
    // translation and export the timing data; a deleted or changed one is
    // made again by the implementation, not by the timing step that reads
    // it.
    if (design.family != "QF1810")
      for (FileKind kind : {FileKind::Translation, FileKind::TimingData})
        AddKind(kind, design, names, out, false);
    break;
  case TimingInputs:
    AddKind(FileKind::TimingData, design, names, out, false);
    break;
  case TimingNetwork:
    if (design.family == "QF1700")
      AddKind(FileKind::SimulationData, design, names, out, false);
    else
      out.push_back(names.Resolve(InProject(
          design,
          design.designName.size() > 2
              ? design.designName.substr(0, design.designName.size() - 2) +
                    ".log"
              : design.designName + ".log")));
    break;
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

} // namespace kelt::flow
