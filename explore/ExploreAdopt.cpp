// Adopting a variant: the files its run made, checked against the
// project's files as the exploration found them, then its runs and facts
// into the project's run record.
#include "ExploreAdopt.h"

#include "ExploreCopy.h"
#include "ExploreVariants.h"
#include "explore/engine/ExploreEngine.h"
#include "flow/UpdateGraph.h"
#include "project/ProfileFile.h"
#include "project/ProjectIni.h"
#include "project/ProjectLock.h"
#include "record/RunRecord.h"

#include "core/FileLayer.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <vector>

namespace kelt::flow {
namespace {

namespace fs = std::filesystem;

// The name the update keeps the implementation's facts under.
constexpr const char* kImplementFactsStep = "implement";
// The profile files the variant ran with: taken before its products, which
// are then the newer, as after a run in the project itself.
constexpr const char* kProfileFiles[] = {"ZPF.PRO", "HTR.PRO"};

std::string StartFactsPath(const std::string& project) {
  return JoinPath(ExploreDirectory(project), kStartFactsFileName);
}

// The file of that name in the directory in any case, else the name as
// given there.
std::string InDirectory(const std::string& directory, const std::string& name) {
  return ResolvePath(JoinPath(directory, name));
}

// The names (as the copy spells them) of what the variant's implementation
// made in its copy: the products and logs its run record names, else what
// the flow's implementation makes for the design. Only files directly in
// the copy: the project takes nothing from below it.
std::vector<std::string> MadeByVariant(const std::string& copy,
                                       const std::string& design,
                                       const std::vector<RunRow>& runs,
                                       const std::optional<StepFacts>& facts) {
  std::vector<std::string> paths;
  for (const RunRow& run : runs)
    if (!run.log.empty())
      paths.push_back(run.log);
  if (facts) {
    for (const FileFacts& f : facts->outputs)
      paths.push_back(f.path);
  } else {
    const std::string family =
        ReadProfileValue(InDirectory(copy, kSettingsFileName), kSettingsSection,
                         "family_type")
            .value;
    const DesignFiles files{copy, design, "", family};
    NameResolver names;
    for (FileSet set :
         {FileSet::ImplementationOut, FileSet::ImplementationMade})
      for (const std::string& path : FilesOf(set, files, names))
        paths.push_back(path);
  }
  std::map<std::string, std::string> made; // upper-cased -> as spelt
  const fs::path home = fs::path(copy).lexically_normal();
  for (const std::string& path : paths) {
    const fs::path p = fs::path(path).lexically_normal();
    std::error_code ec;
    if (p.parent_path() == home &&
        fs::is_regular_file(fs::symlink_status(p, ec)))
      made.emplace(UpperCase(p.filename().string()), p.filename().string());
  }
  std::vector<std::string> names;
  for (const auto& [upper, name] : made)
    names.push_back(name);
  return names;
}

// Why the project's file must not be replaced: it changed (or appeared)
// since the exploration began. Empty when it is as it was.
std::string ChangedSinceStart(const std::string& target,
                              const StepFacts& start) {
  const std::string name = fs::path(target).filename().string();
  for (const FileFacts& recorded : start.inputs)
    if (SameLetters(fs::path(recorded.path).filename().string(), name)) {
      FileFacts there = recorded;
      there.path = target;
      const Comparison now = CompareWithRecord(there);
      if (now.change == Change::Same)
        return {};
      return target +
             (now.change == Change::Missing ? " was removed" : " was changed") +
             " in the project since the exploration began";
    }
  if (StatFacts(target).exists)
    return target + " was made in the project since the exploration began";
  return {};
}

} // namespace

std::string RecordProjectAtStart(const std::string& project) {
  StepFacts start;
  start.startedNs = NowNs();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(project, ec)) {
    std::error_code typeError;
    if (entry.is_regular_file(typeError))
      start.inputs.push_back(TakeFacts(entry.path().string()));
  }
  if (ec)
    return "cannot read " + project + ": " + ec.message();
  const std::string path = StartFactsPath(project);
  RewriteFile(path, EncodeFacts(start));
  if (DosError()) {
    std::string why = "cannot write " + path + ": " + LastErrorText();
    ClearDosError();
    return why;
  }
  return {};
}

std::string AdoptVariant(const std::string& project, const std::string& design,
                         int number) {
  const std::string copy = VariantDirectory(project, number);
  const std::string variant = "variant " + std::to_string(number);
  VariantProgress progress;
  if (!ReadVariantStatus(copy, progress) ||
      progress.state != VariantState::Succeeded)
    return variant + " did not succeed: only a good variant can be adopted";
  const ProjectLock lock(project);
  if (!lock.Held() && lock.Problem().empty())
    return ProjectBusyText(lock);
  const std::string startPath = StartFactsPath(project);
  std::optional<StepFacts> start = DecodeFacts(ReadFileBytes(startPath));
  ClearDosError();
  if (!start)
    return startPath +
           " does not say how the project's files were when the exploration "
           "began: explore again to adopt a variant";

  // The variant's implementation runs and what they made.
  RunRecord variantRecord;
  variantRecord.Open(JoinPath(copy, kRunRecordFileName));
  const std::vector<RunRow> runs =
      variantRecord.LastSession(design, ChartStep::Implementation);
  std::optional<StepFacts> facts =
      variantRecord.GoodFacts(design, kImplementFactsStep);
  variantRecord.Close();
  // A variant restored from the result cache ran no tool: its facts say
  // what it made.
  if (runs.empty() && !facts)
    return variant + " has no implementation run in its run record";

  // Every file to take, the profiles first, each checked before any is
  // written.
  std::vector<std::pair<std::string, std::string>> taken; // from, to
  for (const char* name : kProfileFiles) {
    const std::string source = InDirectory(copy, name);
    if (StatFacts(source).exists)
      taken.emplace_back(source, InDirectory(project, name));
  }
  for (const std::string& name : MadeByVariant(copy, design, runs, facts)) {
    bool profile = false;
    for (const char* p : kProfileFiles)
      profile = profile || SameLetters(name, p);
    if (!profile)
      taken.emplace_back(InDirectory(copy, name), InDirectory(project, name));
  }
  for (const auto& [from, to] : taken)
    if (std::string changed = ChangedSinceStart(to, *start); !changed.empty())
      return changed + ": adopting " + variant +
             " would replace it (explore again, or put it back)";

  for (const auto& [from, to] : taken)
    if (std::string problem = ReplaceFileFrom(from, to); !problem.empty())
      return problem;
  // The options the variant was asked for become the project's kept
  // choices, and the options of this program run.
  const std::string ini = InDirectory(project, kSettingsFileName);
  if (!KeepAdoptedOptions(ini,
                          AskedOptions(InDirectory(copy, kSettingsFileName))))
    return "cannot write the adopted options into " + ini;
  // The files taken are as the exploration found them from now on, so
  // another variant can still be adopted over them.
  for (const auto& [from, to] : taken) {
    const std::string name = fs::path(to).filename().string();
    std::erase_if(start->inputs, [&](const FileFacts& f) {
      return SameLetters(fs::path(f.path).filename().string(), name);
    });
    start->inputs.push_back(TakeFacts(to));
  }
  RewriteFile(startPath, EncodeFacts(*start));
  ClearDosError();

  // The facts of its files and its logs, as the project's files now are
  // the same.
  const std::string from = fs::path(copy).lexically_normal().string();
  const std::string into = fs::path(project).lexically_normal().string();
  auto moved = [&](std::string& path) {
    if (path.rfind(from, 0) == 0)
      path = into + path.substr(from.size());
  };
  if (facts)
    for (auto* files : {&facts->inputs, &facts->outputs, &facts->written})
      for (FileFacts& f : *files)
        moved(f.path);
  // The variant's implementation runs, as one new session of the project.
  RunRecord record;
  if (!record.Open(JoinPath(project, kRunRecordFileName)))
    return "the run record cannot be written: " + record.Error();
  const std::int64_t session =
      std::chrono::duration_cast<std::chrono::microseconds>(
          RunClock::now().time_since_epoch())
          .count();
  for (RunRow row : runs) {
    row.id = 0;
    row.session = session;
    row.directory = project;
    moved(row.log);
    if (!record.Add(row))
      return "the run record cannot be written: " + record.Error();
  }
  if (facts && !record.KeepGoodFacts(design, kImplementFactsStep, *facts))
    return "the run record cannot be written: " + record.Error();
  return {};
}

} // namespace kelt::flow
