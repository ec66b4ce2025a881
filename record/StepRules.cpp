// The step rules and the file names behind each kind.
#include "StepRules.h"

#include "core/FileLayer.h"

#include <array>
#include <filesystem>

namespace kelt::flow {
namespace {

using enum FileKind;

constexpr StepRule kStepRules[] = {
    // Design entry has happened once the design's source file exists.
    {ChartStep::DesignEntry, DesignSource},
    // Functional simulation is done once the netlister has left its report
    // (written together with the netlist) for the design.
    {ChartStep::FunctionalSimulation, SimulationData},
    // The implementation is done once its configuration data or report
    // exist.
    {ChartStep::Implementation, ImplementationOutput},
    // Timing simulation leaves no product of its own beyond its run.
    {ChartStep::TimingSimulation, LastGoodRun},
    // Nor does the download: it is done when it ran well.
    {ChartStep::Download, LastGoodRun},
};

constexpr FreshnessRule kFreshnessRules[] = {
    // A design edited after netlisting needs a new netlist.
    {ChartStep::FunctionalSimulation, DesignSource, SimulationData, true},
    // The implementation reads the design ...
    {ChartStep::Implementation, DesignSource, ImplementationOutput, true},
    // ... and the vendor profile and option files KELT writes before it
    // runs the make tool: changed afterwards, they were not used.
    {ChartStep::Implementation, ZpfPro, ImplementationOutput, false},
    {ChartStep::Implementation, HtrPro, ImplementationOutput, false},
    {ChartStep::Implementation, EpfitOpt, ImplementationOutput, false},
    // A guide or constraints file named in HTR.PRO is an input as well.
    {ChartStep::Implementation, GuideFile, ImplementationOutput, false},
    {ChartStep::Implementation, ConstraintsFile, ImplementationOutput, false},
    // Timing data older than the current translation are stale (the check
    // the timing simulation asks about).
    {ChartStep::TimingSimulation, Translation, TimingData, false},
    // Timing data exported after the last timing simulation, or a design
    // edited since, call for a new one; without timing data it cannot run.
    {ChartStep::TimingSimulation, TimingData, LastGoodRun, true},
    {ChartStep::TimingSimulation, DesignSource, LastGoodRun, true},
    // Configuration data made after the last download are not in the device.
    {ChartStep::Download, BitFile, LastGoodRun, true},
};

// The design name up to, not including, its first dot.
std::string Stem(const std::string& designName) {
  const std::size_t dot = designName.find('.');
  return designName.substr(0, dot);
}

bool IsEpld1700(const DesignFiles& design) {
  return design.family == "QF1700";
}

// The value of "key=" in HTR.PRO's entries, or empty.
std::string HtrEntry(const DesignFiles& design, const std::string& key,
                     NameResolver* names) {
  const std::string given = JoinPath(design.projectDirectory, "HTR.PRO");
  const std::string path = names != nullptr ? names->Resolve(given) : given;
  if (!Exist(path))
    return {};
  const std::string bytes = ReadFileBytes(path);
  ClearDosError();
  const std::string wanted = " " + key + "=";
  std::size_t at = bytes.find(wanted);
  if (at == std::string::npos)
    return {};
  at += wanted.size();
  const std::size_t end = bytes.find_first_of("\r\n", at);
  std::string value =
      bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
  while (!value.empty() && value.back() == ' ')
    value.pop_back();
  return value;
}

std::string InProject(const DesignFiles& design, const std::string& name) {
  return JoinPath(design.projectDirectory, name);
}

// The program word of a command text, without directory or extension,
// lower-cased.
std::string ProgramBase(const std::string& commandText) {
  std::string word = commandText.substr(0, commandText.find(' '));
  const std::size_t slash = word.find_last_of("/\\");
  if (slash != std::string::npos)
    word = word.substr(slash + 1);
  const std::size_t dot = word.rfind('.');
  if (dot != std::string::npos && dot > 0)
    word = word.substr(0, dot);
  return LowerCase(word);
}

} // namespace

std::span<const StepRule> StepRules() {
  return kStepRules;
}

std::span<const FreshnessRule> FreshnessRules() {
  return kFreshnessRules;
}

std::vector<std::string>
CandidatePaths(FileKind kind, const DesignFiles& design, NameResolver* names) {
  const std::string stem = Stem(design.designName);
  switch (kind) {
  case DesignSource:
    return {design.designType == "SCHEMATIC"
                ? JoinPath(InProject(design, "SCH"), design.designName)
                : InProject(design, design.designName)};
  case SimulationData:
    return {InProject(design, "snl.log"), InProject(design, "simprep.out")};
  case ZpfPro:
    return {InProject(design, "ZPF.PRO")};
  case HtrPro:
    return {InProject(design, "HTR.PRO")};
  case EpfitOpt:
    return {InProject(design, "EPFIT.OPT")};
  case GuideFile:
  case ConstraintsFile: {
    const std::string name =
        HtrEntry(design, kind == GuideFile ? "guide" : "cstfile", names);
    if (name.empty())
      return {};
    return {std::filesystem::path(name).is_absolute()
                ? name
                : InProject(design, name)};
  }
  case ImplementationOutput:
    // The fitter writes the programming data, or the fuse map when none
    // are asked for.
    if (IsEpld1700(design))
      return {InProject(design, stem + ".prg"),
              InProject(design, stem + ".jed")};
    {
      // The configuration data are the product; the make tool's report
      // stands in for them only when there are none.
      std::vector<std::string> data = {InProject(design, stem + ".bit"),
                                       InProject(design, stem + ".qbt")};
      for (const std::string& path : data)
        if (Exist(names != nullptr ? names->Resolve(path) : path))
          return data;
      return {data.front(), InProject(design, stem + ".OUT")};
    }
  case BitFile:
    return {InProject(design, stem + ".bit")};
  case Translation:
    return {InProject(design, stem + ".qzb")};
  case TimingData:
    return {InProject(design, IsEpld1700(design) ? "sptime.qdl" : "qdlba.qdl")};
  case LastGoodRun:
    break;
  }
  return {};
}

std::string ProgramName(const std::string& commandText) {
  return ProgramBase(commandText);
}

bool IsViewerProgram(const std::string& commandText) {
  return ProgramBase(commandText) == "notepad";
}

std::string RunLogPath(const std::string& commandText,
                       const std::string& directory,
                       const std::string& designName) {
  const std::size_t redirect = commandText.rfind(" > ");
  if (redirect != std::string::npos) {
    std::string target = commandText.substr(redirect + 3);
    while (!target.empty() && target.back() == ' ')
      target.pop_back();
    if (!target.empty())
      return JoinPath(directory, target);
  }
  const std::string program = ProgramBase(commandText);
  if (program == "qbuild")
    return JoinPath(directory, Stem(designName) + ".OUT");
  if (program == "simprep")
    return JoinPath(directory, "simprep.out");
  return {};
}

const char* StepTitle(ChartStep step) {
  switch (step) {
  case ChartStep::DesignEntry:
    return "Design Entry";
  case ChartStep::FunctionalSimulation:
    return "Functional Simulation";
  case ChartStep::Implementation:
    return "Implementation";
  case ChartStep::TimingSimulation:
    return "Timing Simulation";
  case ChartStep::Download:
    return "Download";
  case ChartStep::None:
    break;
  }
  return "Other";
}

} // namespace kelt::flow
