// Judging the update graph by content.
#include "ContentJudge.h"

#include "StepEndHook.h"
#include "StepOptions.h"
#include "StepState.h"
#include "core/RunObserver.h"
#include "record/ObservedInputs.h"
#include "record/StepRules.h"

#include "project/ProjectIni.h"
#include "simulate/NetlistBranch.h"
#include "simulate/SimulatorScript.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <unordered_map>

namespace kelt::flow {
namespace {

std::string BaseName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

std::string Describe(const DesignFiles& design) {
  return design.designType + " designs";
}

// Recorded facts by path: a step may read thousands of files.
std::unordered_map<std::string, std::size_t>
ByPath(const std::vector<FileFacts>& list) {
  std::unordered_map<std::string, std::size_t> index;
  index.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i)
    index.emplace(list[i].path, i);
  return index;
}

// The product a reason names: the first recorded output of the step's main
// products (its first set) that existed, else any that existed.
const FileFacts* MadeFacts(const StepFacts& facts,
                           const std::vector<std::string>& main) {
  for (const FileFacts& f : facts.outputs)
    if (f.exists && std::find(main.begin(), main.end(), f.path) != main.end())
      return &f;
  for (const FileFacts& f : facts.outputs)
    if (f.exists)
      return &f;
  return nullptr;
}

std::string MadeName(const StepFacts& facts,
                     const std::vector<std::string>& main) {
  const FileFacts* made = MadeFacts(facts, main);
  return made != nullptr ? BaseName(made->path) : std::string();
}

// An input as a reason names it: a project file by its name, as the rule's
// sets are named; a file found only by watching the tools, where it lies
// and who read it.
std::string InputName(const FileFacts& input, const std::string& project) {
  if (input.by.empty())
    return BaseName(input.path);
  const Located at = Locate(input.path, project);
  if (at.place == Place::Project)
    return BaseName(input.path);
  return ShownName(input.path, project);
}

std::string ReadBy(const FileFacts& input, const std::string& project) {
  if (input.by.empty() || Locate(input.path, project).place == Place::Project)
    return {};
  return ", read by " + input.by;
}

PlannedStep OutOfDate(PlannedStep out, const std::string& why) {
  out.verdict = Verdict::OutOfDate;
  out.reason = "out of date: " + why;
  return out;
}

// A path as a lookup that ignores case sees it.
std::string Folded(std::string path) {
  for (char& c : path)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return path;
}

constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);

// For each path, the index of its recorded facts, or kNoMatch. The record
// keeps them sorted by path, as the sets are listed: one walk along both;
// facts in another order are looked up by path.
std::vector<std::size_t> MatchByPath(const std::vector<std::string>& paths,
                                     const std::vector<FileFacts>& recorded) {
  std::vector<std::size_t> match(paths.size(), kNoMatch);
  const bool sorted = std::is_sorted(
      recorded.begin(), recorded.end(),
      [](const FileFacts& a, const FileFacts& b) { return a.path < b.path; });
  if (!sorted) {
    const auto index = ByPath(recorded);
    for (std::size_t i = 0; i < paths.size(); ++i)
      if (const auto it = index.find(paths[i]); it != index.end())
        match[i] = it->second;
    return match;
  }
  std::size_t j = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    while (j < recorded.size() && recorded[j].path < paths[i])
      ++j;
    if (j < recorded.size() && recorded[j].path == paths[i])
      match[i] = j;
  }
  return match;
}

// A restored netlist leaves the mark its run leaves, which the timing step
// reads to choose its branch (and its key).
void LeaveFunctionalMark(const DesignFiles& design) {
  const std::string mark =
      FunctionalMark(design.family, design.designType, FunctionalModulesFlag(),
                     DesignStemCutFromEnd(design.designName));
  const std::string ini = JoinPath(design.projectDirectory, kSettingsFileName);
  if (!mark.empty() && Exist(ini))
    WriteIni(kSettingsSection, "FUNCSIM", mark, ini);
  ClearDosError();
}

} // namespace

UpdateJudge::UpdateJudge(UpdateScope scope, TimeText time, HashMemo* memo)
    : m_scope(std::move(scope)), m_time(std::move(time)),
      m_memo(memo != nullptr ? memo : &m_ownMemo) {
  m_byContent = m_scope.record != nullptr && m_scope.record->KeepsFacts() &&
                m_scope.record->FactsReadable();
}

std::vector<std::string> UpdateJudge::Files(std::span<const FileSet> sets) {
  std::vector<std::string> paths;
  for (FileSet set : sets) {
    auto listed = m_listed.find(set);
    if (listed == m_listed.end())
      listed =
          m_listed.emplace(set, FilesOf(set, m_scope.design, m_names)).first;
    paths.insert(paths.end(), listed->second.begin(), listed->second.end());
  }
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

std::vector<std::string> UpdateJudge::MainProducts(const UpdateNode& node) {
  if (node.outputs.empty())
    return {};
  return Files(node.outputs.first(1));
}

const FileFacts& UpdateJudge::Stat(const std::string& path) {
  auto it = m_stats.find(path);
  if (it == m_stats.end())
    it = m_stats.emplace(path, StatFacts(path)).first;
  return it->second;
}

void UpdateJudge::Forget() {
  m_names = NameResolver();
  m_listed.clear();
  m_stats.clear();
}

std::vector<PlannedStep> UpdateJudge::Plan() {
  std::vector<PlannedStep> plan;
  for (const UpdateNode& node : UpdateGraph()) {
    bool earlier = false;
    for (UpdateStage before : node.after)
      for (const PlannedStep& p : plan)
        earlier = earlier ||
                  (p.node->stage == before && p.verdict == Verdict::OutOfDate);
    plan.push_back(Judge(node, earlier));
  }
  return plan;
}

PlannedStep UpdateJudge::Judge(const UpdateNode& node, bool earlierRun) {
  PlannedStep out;
  out.node = &node;
  if (!NodeApplies(node, m_scope.design)) {
    out.verdict = Verdict::NotApplicable;
    out.reason = "not applicable to " + Describe(m_scope.design);
    return out;
  }
  if (node.onlyWhenAsked && !m_scope.download) {
    out.verdict = Verdict::NotAsked;
    out.reason = "not asked for";
    return out;
  }
  out = m_byContent ? ByFacts(node, out) : ByStamps(node, out);
  // Still readable? A record that failed while reading falls back.
  if (m_byContent && !m_scope.record->FactsReadable()) {
    m_byContent = false;
    out = ByStamps(node, out);
  }
  if (out.verdict == Verdict::UpToDate && earlierRun) {
    out.verdict = Verdict::OutOfDate;
    out.pending = true;
    std::string titles;
    for (UpdateStage before : node.after)
      if (NodeApplies(NodeOf(before), m_scope.design))
        titles +=
            (titles.empty() ? "" : " or ") + std::string(NodeOf(before).title);
    out.reason = "out of date: " + titles +
                 " runs first (up to date if it makes the same files)";
  }
  return out;
}

PlannedStep UpdateJudge::ByFacts(const UpdateNode& node, PlannedStep out) {
  const std::string& design = m_scope.design.designName;
  const std::optional<StepFacts> facts =
      m_scope.record->GoodFacts(design, node.name);
  if (!m_scope.record->FactsReadable())
    return out;
  const std::vector<std::string> outputs = Files(node.outputs);
  if (!facts) {
    for (const std::string& path : outputs)
      if (!StatFacts(path).exists)
        return OutOfDate(out, BaseName(path) + " is missing");
    return OutOfDate(out, std::string("no good ") + node.title + " run of " +
                              design + " is recorded");
  }
  // A run from the chart that failed after the last good one.
  const std::vector<RunRow> last =
      m_scope.record->LastSession(design, node.chartStep);
  if (const std::optional<SessionOutcome> judged =
          JudgeSession(last, [](RunClock::time_point) { return ""; });
      judged && judged->failed && ToNs(judged->ended) > facts->endedNs)
    return OutOfDate(out,
                     std::string("the last ") + node.title + " run failed");

  const std::string option = OptionChange(
      facts->options, CurrentOptions(node.options, m_scope.design));
  if (!option.empty())
    return OutOfDate(out, option + " since the last good run");

  const std::string made = MadeName(*facts, MainProducts(node));
  const std::string after = made.empty() ? "" : " after " + made + " was made";
  // Copied only when a hash confirmed a file whose stamp changed.
  std::optional<StepFacts> refreshed;
  auto refresh = [&]() -> StepFacts& {
    if (!refreshed)
      refreshed = *facts;
    return *refreshed;
  };
  // Observed inputs are what the tools read: the rule's sets, which name
  // every sheet of the project, do not count then.
  std::vector<std::string> inputs;
  if (facts->observed)
    for (const FileFacts& f : facts->inputs)
      inputs.push_back(f.path);
  else
    inputs = Files(node.inputs);
  const std::vector<std::size_t> match = MatchByPath(inputs, facts->inputs);
  const std::string& project = m_scope.design.projectDirectory;
  std::vector<bool> stillInput(facts->inputs.size(), false);
  // Each input's stat once; every input whose stamp does not vouch for it
  // is read first, all at once.
  std::vector<const FileFacts*> now(inputs.size());
  std::vector<FileFacts> toRead;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    now[i] = &Stat(inputs[i]);
    if (match[i] == kNoMatch)
      continue;
    const FileFacts& recorded = facts->inputs[match[i]];
    if (now[i]->exists && recorded.exists && now[i]->size == recorded.size &&
        !(now[i]->mtimeNs == recorded.mtimeNs && StampTrusted(recorded)))
      toRead.push_back(*now[i]);
  }
  m_memo->HashAll(toRead);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string& path = inputs[i];
    if (match[i] == kNoMatch) {
      if (now[i]->exists)
        return OutOfDate(out,
                         BaseName(path) + " is new since the last good run");
      continue;
    }
    stillInput[match[i]] = true;
    const FileFacts& recorded = facts->inputs[match[i]];
    const Comparison c = CompareFacts(recorded, *now[i], m_memo);
    const std::string name = InputName(recorded, project);
    const std::string by = ReadBy(recorded, project);
    switch (c.change) {
    case Change::Same:
      if (c.hashed) {
        refresh().inputs[match[i]] = c.now;
        refresh().inputs[match[i]].by = recorded.by;
      }
      break;
    case Change::Changed:
      if (c.now.mtimeNs < facts->endedNs && c.now.mtimeNs >= facts->startedNs)
        return OutOfDate(out, name + " changed (content) while " + node.title +
                                  " ran" + by);
      return OutOfDate(out,
                       name + " changed (content)" + (by.empty() ? after : by));
    case Change::Missing:
      return OutOfDate(out, name + " is missing" + by);
    case Change::Appeared:
      if (!recorded.by.empty())
        return OutOfDate(out, name + " is new since the last good run (" +
                                  recorded.by + " looked for it)");
      return OutOfDate(out, name + " is new since the last good run");
    case Change::Unreadable:
      return OutOfDate(out, name + " is unreadable" + by);
    }
  }
  // A sheet that was read and is gone.
  for (std::size_t i = 0; i < facts->inputs.size(); ++i)
    if (facts->inputs[i].exists && !stillInput[i])
      return OutOfDate(out, BaseName(facts->inputs[i].path) + " is missing");
  const std::unordered_map<std::string, std::size_t> recordedOutputs =
      ByPath(facts->outputs);
  for (const std::string& path : outputs)
    if (recordedOutputs.count(path) == 0 && !Stat(path).exists)
      return OutOfDate(out, BaseName(path) + " is missing");
  for (std::size_t i = 0; i < facts->outputs.size(); ++i) {
    const FileFacts& recorded = facts->outputs[i];
    const Comparison c = CompareFacts(recorded, Stat(recorded.path), m_memo);
    switch (c.change) {
    case Change::Same:
      if (c.hashed)
        refresh().outputs[i] = c.now;
      break;
    case Change::Changed:
    case Change::Appeared:
      if (MadeSinceBy(node, *facts, recorded.path))
        break;
      return OutOfDate(out, BaseName(recorded.path) + " changed since " +
                                node.title + " made it");
    case Change::Missing:
      return OutOfDate(out, BaseName(recorded.path) + " is missing");
    case Change::Unreadable:
      return OutOfDate(out, BaseName(recorded.path) + " is unreadable");
    }
  }
  if (refreshed)
    m_refreshed.emplace_back(&node, std::move(*refreshed));
  out.verdict = Verdict::UpToDate;
  out.reason = "up to date";
  return out;
}

bool UpdateJudge::MadeSinceBy(const UpdateNode& node, const StepFacts& facts,
                              const std::string& path) {
  // The EPLD families' timing runs write the netlister's report again: the
  // file holds what the last step that made it left, and is the product of
  // that step's good run.
  for (const UpdateNode& other : UpdateGraph()) {
    if (&other == &node || !NodeApplies(other, m_scope.design))
      continue;
    const std::vector<std::string> made = Files(other.outputs);
    if (std::find(made.begin(), made.end(), path) == made.end())
      continue;
    const std::optional<StepFacts> theirs =
        m_scope.record->GoodFacts(m_scope.design.designName, other.name);
    if (!theirs || theirs->endedNs <= facts.endedNs)
      continue;
    for (const FileFacts& f : theirs->outputs)
      if (f.path == path &&
          CompareFacts(f, Stat(path), m_memo).change == Change::Same)
        return true;
  }
  return false;
}

PlannedStep UpdateJudge::ByStamps(const UpdateNode& node, PlannedStep out) {
  // Without facts: every product must be there and newer than every input.
  // Equal stamps count as changed, since a coarse clock cannot tell.
  for (const std::string& path : Files(node.outputs))
    if (!StatFacts(path).exists)
      return OutOfDate(out, BaseName(path) + " is missing");
  // Compared with the main products, which the make tools write last.
  std::optional<FileFacts> oldest;
  for (const std::string& path : MainProducts(node)) {
    const FileFacts f = StatFacts(path);
    if (f.exists && (!oldest || f.mtimeNs < oldest->mtimeNs))
      oldest = f;
  }
  if (!oldest)
    return OutOfDate(out, std::string("no ") + node.title +
                              " products to compare with");
  for (const std::string& path : Files(node.inputs)) {
    const FileFacts f = StatFacts(path);
    if (f.exists && f.mtimeNs >= oldest->mtimeNs)
      return OutOfDate(out, BaseName(path) + " changed " +
                                m_time(FromNs(f.mtimeNs)) + ", after " +
                                BaseName(oldest->path) + " was made");
  }
  const std::string file = OptionFileDiffers(node.options, m_scope.design);
  if (!file.empty())
    return OutOfDate(out, file + " does not hold the current options");
  out.verdict = Verdict::UpToDate;
  out.reason = "up to date (by time stamps)";
  return out;
}

StepFacts UpdateJudge::BeforeRun(const UpdateNode& node) {
  // The runs the step's tools are observed in from now on are its own.
  // KELT_OBSERVE=0 in the environment, or ObserveTools=0 in the project's
  // settings, has them run as they are and judged by the rule's sets.
  ClearTracedRuns();
  const std::string ini =
      JoinPath(m_scope.design.projectDirectory, kSettingsFileName);
  SetObservingTools(!Exist(ini) || ReadIni(kSettingsSection, "ObserveTools",
                                           "1", 10, ini) != "0");
  return PlannedFacts(node);
}

StepFacts UpdateJudge::PlannedFacts(const UpdateNode& node) {
  StepFacts facts;
  facts.startedNs = NowNs();
  facts.options = CurrentOptions(node.options, m_scope.design);
  // A file whose trusted stamp is unchanged since the last good run keeps
  // its digests; only the others are read, once for both digests (the
  // statement of what made the products names every input by SHA-256).
  std::optional<StepFacts> before;
  if (m_byContent)
    before = m_scope.record->GoodFacts(m_scope.design.designName, node.name);
  const auto known = before ? ByPath(before->inputs)
                            : std::unordered_map<std::string, std::size_t>();
  for (const std::string& path : Files(node.inputs)) {
    FileFacts f = StatFacts(path);
    if (f.exists) {
      const auto at = known.find(path);
      const FileFacts* old =
          at == known.end() ? nullptr : &before->inputs[at->second];
      if (old != nullptr && old->exists && old->size == f.size &&
          old->mtimeNs == f.mtimeNs && StampTrusted(*old) && old->sha256) {
        f.hash = old->hash;
        f.sha256 = old->sha256;
      }
    }
    facts.inputs.push_back(std::move(f));
  }
  std::vector<FileFacts*> toRead;
  for (FileFacts& f : facts.inputs)
    if (f.exists && !f.hash)
      toRead.push_back(&f);
  DigestAll(toRead);
  return facts;
}

bool UpdateJudge::AfterGoodRun(const UpdateNode& node, StepFacts facts) {
  facts.endedNs = NowNs();
  // Files made by the run: the names are looked up afresh.
  Forget();
  const StepFacts planned = facts;
  TakeObserved(node, facts);
  for (const std::string& path : Files(node.outputs))
    facts.outputs.push_back(TakeFacts(path, true));
  const bool kept =
      !m_byContent || m_scope.record->KeepGoodFacts(m_scope.design.designName,
                                                    node.name, facts);
  // What a feature does at a good step's end (its statement of what made
  // the products) comes after the record holds the run.
  std::vector<RunRow> runs;
  if (m_scope.record != nullptr)
    runs =
        m_scope.record->LastSession(m_scope.design.designName, node.chartStep);
  std::vector<RunRow> own = OwnRuns(node, runs);
  CallStepEndHook(
      StepEnd{node, m_scope.design, facts, own, MainProducts(node), true});
  CallPublishHook(StepCacheEnd{node, m_scope.design, planned, facts,
                               std::move(own), m_scope.record});
  return kept;
}

DeferredFacts UpdateJudge::BeforeRunWhenAsked(const UpdateNode& node) {
  return DeferredFacts(CurrentOptions(node.options, m_scope.design),
                       [this, &node] { return BeforeRun(node); });
}

DeferredFacts UpdateJudge::PlannedWhenAsked(const UpdateNode& node) {
  return DeferredFacts(CurrentOptions(node.options, m_scope.design),
                       [this, &node] { return PlannedFacts(node); });
}

std::optional<RestoredStep> UpdateJudge::TryRestore(const UpdateNode& node,
                                                    DeferredFacts& planned) {
  std::optional<StepFacts> last;
  if (m_byContent)
    last = m_scope.record->GoodFacts(m_scope.design.designName, node.name);
  std::optional<RestoredStep> restored =
      CallRestoreHook(StepCacheStart{node, m_scope.design, planned, last});
  if (restored)
    m_restoredRuns[&node] = restored->run;
  else
    m_restoredRuns.erase(&node);
  return restored;
}

std::optional<StepFacts>
UpdateJudge::PredictedFacts(const UpdateNode& node,
                            const std::map<std::string, FileFacts>& writes) {
  StepFacts facts = PlannedFacts(node);
  std::map<std::string, std::string> folded;
  for (const auto& [path, f] : writes)
    folded.emplace(Folded(path), path);
  for (FileFacts& f : facts.inputs) {
    if (const auto at = writes.find(f.path); at != writes.end()) {
      f = at->second;
      continue;
    }
    // Written under another spelling of the name: which of the two files
    // the step's names find after the restore is not known now.
    if (folded.count(Folded(f.path)) != 0)
      return std::nullopt;
  }
  return facts;
}

void UpdateJudge::NameRestores(std::vector<PlannedStep>& plan) {
  // What the restores named so far will write, by path.
  std::map<std::string, FileFacts> writes;
  for (PlannedStep& step : plan) {
    if (step.verdict != Verdict::OutOfDate || step.pending)
      continue;
    bool waits = false;
    bool waitsForARun = false;
    for (UpdateStage before : step.node->after)
      for (const PlannedStep& p : plan)
        if (p.node->stage == before && p.verdict == Verdict::OutOfDate) {
          waits = true;
          waitsForARun = waitsForARun || p.restore.empty();
        }
    // An earlier step that runs makes inputs no one knows yet.
    if (waitsForARun)
      continue;
    std::optional<StepFacts> last;
    if (m_byContent)
      last =
          m_scope.record->GoodFacts(m_scope.design.designName, step.node->name);
    std::optional<DeferredFacts> planned;
    if (!waits) {
      planned.emplace(PlannedWhenAsked(*step.node));
    } else {
      // After the restores before it, the update judges the step again:
      // only one with no good run here is sure to stay out of date (one
      // judged by stamps, or with facts, may then be up to date). Its
      // inputs are those restores' products and the rest as they are.
      if (!m_byContent || last)
        continue;
      std::optional<StepFacts> predicted = PredictedFacts(*step.node, writes);
      if (!predicted)
        continue;
      planned.emplace(std::move(*predicted));
    }
    if (std::optional<ProbedStep> probed =
            CallProbeHook(StepCacheStart{*step.node, m_scope.design, *planned,
                                         last, waits ? &writes : nullptr})) {
      step.restore = probed->words;
      step.reason += "; will be " + probed->words;
      for (FileFacts& f : probed->writes)
        writes[f.path] = std::move(f);
    }
  }
}

bool UpdateJudge::KeepRestored(const UpdateNode& node, StepFacts facts) {
  // No tool ran. The runs traced so far are left alone: within a chart
  // step they are those of its update step before this one.
  Forget();
  facts.endedNs = NowNs();
  facts.outputs.clear();
  for (const std::string& path : Files(node.outputs))
    facts.outputs.push_back(TakeFacts(path, true));
  const bool kept =
      !m_byContent || m_scope.record->KeepGoodFacts(m_scope.design.designName,
                                                    node.name, facts);
  // The restore is the step's run: one row of no program, a good one.
  const auto it = m_restoredRuns.find(&node);
  if (it == m_restoredRuns.end())
    return kept;
  RunRow run = std::move(it->second);
  m_restoredRuns.erase(it);
  run.session = StepSessionNow();
  run.step = node.chartStep;
  run.design = m_scope.design.designName;
  run.directory = m_scope.design.projectDirectory;
  run.started = FromNs(facts.startedNs);
  run.ended = FromNs(facts.endedNs);
  run.startedOk = true;
  run.waited = true;
  run.exited = true;
  run.exitCode = 0;
  if (m_scope.record != nullptr) {
    run.id = m_scope.record->Begin(run);
    if (!m_scope.record->Finish(run.id, run))
      run.id = 0;
  }
  // Restored products are described as made ones are, from the facts this
  // checkout confirmed and the restore's run.
  CallStepEndHook(
      StepEnd{node, m_scope.design, facts, {run}, MainProducts(node), true});
  TellRestoredRun(run);
  return kept;
}

std::optional<RestoredStep> UpdateJudge::Restore(const UpdateNode& node,
                                                 DeferredFacts& planned) {
  std::optional<RestoredStep> restored = TryRestore(node, planned);
  if (!restored)
    return restored;
  if (node.stage == UpdateStage::Netlist)
    LeaveFunctionalMark(m_scope.design);
  KeepRestored(node, restored->facts);
  return restored;
}

void UpdateJudge::TakeObserved(const UpdateNode& node, StepFacts& facts) {
  // A chart step of two update steps (synthesis, then the vendor chain)
  // runs both steps' tools before either ends: each takes its own
  // programs' runs, the last of them whatever is left.
  bool last = true;
  bool after = false;
  for (const UpdateNode& other : UpdateGraph()) {
    if (&other == &node)
      after = true;
    else if (after && other.chartStep == node.chartStep &&
             !other.onlyWhenAsked && NodeApplies(other, m_scope.design))
      last = false;
  }
  const std::vector<TracedRun> runs = TakeTracedRuns([&](const TracedRun& run) {
    if (last)
      return true;
    const std::string program = ProgramName(run.command);
    return std::any_of(node.programs.begin(), node.programs.end(),
                       [&](const char* mine) { return program == mine; });
  });
  // Any run not observed leaves the rule's sets in charge.
  if (!AllObserved(runs))
    return;
  ObservedAccesses seen = AccessesOf(runs, m_scope.design.projectDirectory);
  const auto before = ByPath(facts.inputs);
  std::vector<FileFacts> inputs;
  inputs.reserve(seen.inputs.size());
  for (FileFacts& f : seen.inputs) {
    FileFacts taken;
    if (const auto at = before.find(f.path); at != before.end())
      taken = facts.inputs[at->second]; // as it was when the step began
    else
      taken = f.exists ? TakeFacts(f.path, true) : StatFacts(f.path);
    // Read, and gone by the step's end: a file of the run itself (the
    // batch file KELT writes for it), not one a later run depends on.
    if (f.exists && !taken.exists)
      continue;
    taken.path = f.path;
    taken.by = f.by;
    inputs.push_back(std::move(taken));
  }
  std::sort(
      inputs.begin(), inputs.end(),
      [](const FileFacts& a, const FileFacts& b) { return a.path < b.path; });
  facts.inputs = std::move(inputs);
  facts.written = std::move(seen.written);
  facts.observed = true;
}

void UpdateJudge::AfterFailedRun(const UpdateNode& node) {
  ClearTracedRuns();
  Forget();
  CallStepEndHook(StepEnd{
      node, m_scope.design, StepFacts(), {}, MainProducts(node), false});
  if (m_byContent)
    m_scope.record->ForgetGoodFacts(m_scope.design.designName, node.name);
}

void UpdateJudge::KeepRefreshed() {
  if (m_byContent)
    for (const auto& [node, facts] : m_refreshed)
      m_scope.record->KeepGoodFacts(m_scope.design.designName, node->name,
                                    facts);
  m_refreshed.clear();
}

std::optional<StepStatus> ContentStatus(ChartStep step, UpdateJudge& judge) {
  const UpdateScope& scope = judge.Scope();
  if (!judge.ByContent())
    return std::nullopt;
  std::vector<const UpdateNode*> parts;
  bool known = false;
  for (const UpdateNode& node : UpdateGraph())
    if (node.chartStep == step && !node.onlyWhenAsked &&
        NodeApplies(node, scope.design)) {
      parts.push_back(&node);
      known =
          known || scope.record->GoodFacts(scope.design.designName, node.name);
    }
  // Products that no recorded run made (by hand, or before facts were
  // kept) are left to the stamps.
  if (!known)
    return std::nullopt;
  // Once one part of the chart step has facts, every part is judged as the
  // plan judges it, one without a recorded good run too (it is out of date
  // there), so that the pane, the badges and the plan say the same.
  std::optional<StepFacts> made;
  const UpdateNode* madeBy = nullptr;
  for (const UpdateNode* part : parts) {
    const UpdateNode& node = *part;
    const PlannedStep judged = judge.Judge(node);
    if (judged.verdict == Verdict::OutOfDate)
      return StepStatus{StepState::OutOfDate, judged.reason};
    made = scope.record->GoodFacts(scope.design.designName, node.name);
    madeBy = &node;
  }
  if (!made)
    return std::nullopt;
  // Done: named by the product of the last of its steps, as the stamps do.
  if (const FileFacts* f = MadeFacts(*made, judge.MainProducts(*madeBy)))
    return StepStatus{StepState::Done, "done: " + BaseName(f->path) +
                                           " was made " +
                                           judge.TimeOf(f->mtimeNs)};
  return std::nullopt;
}

} // namespace kelt::flow
