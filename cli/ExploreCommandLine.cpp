// The command-line exploration: arguments, the project's checks, the run
// with Ctrl-C as Stop, the results and the exit status.
#include "ExploreCommandLine.h"

#include "HeadlessRun.h"
#include "explore/Exploration.h"
#include "explore/ExploreCopy.h"
#include "implement/QRVW01M.h"

#include "core/FileLayer.h"
#include "project/ProjectIni.h"
#include "project/ProjectStatus.h"

#include <cstdio>

namespace kelt::flow {
namespace {

Exploration* g_exploration = nullptr; // the one running, if any
bool g_interrupted = false;

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

} // namespace

ExploreArguments ParseExploreArguments(const std::vector<std::string>& args) {
  ExploreArguments parsed;
  for (const std::string& a : args)
    parsed.isExplore = parsed.isExplore || a == "--explore";
  if (!parsed.isExplore)
    return parsed;
  std::string placement = "2";
  std::string routing = "2";
  bool placementGiven = false;
  bool routingGiven = false;
  auto value = [&](std::size_t& i, const std::string& option) -> std::string {
    if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
      parsed.error = option + " needs a value";
      return {};
    }
    return args[++i];
  };
  auto once = [&](bool& given, const std::string& option) {
    if (given)
      parsed.error = option + " is given twice";
    given = true;
  };
  for (std::size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
    const std::string& a = args[i];
    if (a == "--explore")
      continue;
    if (a == "--placement") {
      once(placementGiven, a);
      placement = value(i, a);
    } else if (a == "--routing") {
      once(routingGiven, a);
      routing = value(i, a);
    } else if (a == "--switch") {
      parsed.choice.switches.push_back(value(i, a));
    } else if (a == "--engine") {
      parsed.engine = value(i, a);
      if (parsed.error.empty() && parsed.engine != "local" &&
          parsed.engine != "slurm")
        parsed.error =
            "unknown engine '" + parsed.engine + "' (local or slurm)";
    } else if (a == "--slots") {
      const std::string n = value(i, a);
      if (parsed.error.empty()) {
        if (n.empty() || n.size() > 4 ||
            n.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(n) < 1)
          parsed.error =
              "--slots needs a number of at least 1, not '" + n + "'";
        else
          parsed.slotCount = std::stoi(n);
      }
    } else if (a == "--partition") {
      parsed.partition = value(i, a);
    } else if (a == "--licenses") {
      parsed.licenses = value(i, a);
      EngineSettings check;
      if (parsed.error.empty())
        parsed.error = ParseLicense(*parsed.licenses, check);
    } else if (a == "--project") {
      parsed.project = value(i, a);
    } else if (a == "--design") {
      parsed.design = value(i, a);
    } else {
      parsed.error = "unknown option '" + a + "'";
    }
  }
  if (parsed.error.empty())
    parsed.error = ParseEffortRange(placement, parsed.choice.placement);
  if (parsed.error.empty())
    parsed.error = ParseEffortRange(routing, parsed.choice.routing);
  if (parsed.error.empty())
    parsed.error = CheckChoice(parsed.choice);
  return parsed;
}

void InterruptExplore() {
  g_interrupted = true;
  if (g_exploration != nullptr)
    g_exploration->Stop();
}

int RunExplore(const ExploreArguments& arguments,
               const std::string& keltProgram) {
  if (const int status =
          OpenHeadlessProject(arguments.project, arguments.design, "explore");
      status != kExitSucceeded)
    return status;
  ExploreSetup setup;
  setup.project = ProjectStatus(STATUS_PROJECT);
  setup.design = Trimmed(ProjectStatus(STATUS_DESIGN_NAME));
  setup.family = Trimmed(ProjectStatus(STATUS_FAMILY));
  setup.keltProgram = keltProgram;
  setup.choice = arguments.choice;
  // The implementation takes the family of the status table; the options
  // follow KELT.INI's family_type: either one an EPLD family is no design
  // to explore.
  std::string problem = CheckFamily(setup.family);
  if (problem.empty())
    problem = CheckFamily(IniFamilyType());
  if (!problem.empty()) {
    Say(problem);
    return kExitUsage;
  }
  const std::string ini = ProjectIniPath();
  setup.engine = RememberedEngine(ini);
  if (!arguments.engine.empty())
    setup.engine.engine = arguments.engine;
  if (arguments.slotCount)
    setup.engine.slotCount = *arguments.slotCount;
  if (arguments.partition)
    setup.engine.partition = *arguments.partition;
  if (arguments.licenses) {
    setup.engine.license.clear();
    ParseLicense(*arguments.licenses, setup.engine);
  }
  if (setup.engine.engine != "local" && setup.engine.engine != "slurm") {
    Say("unknown engine '" + setup.engine.engine + "' in " + ini +
        " (local or slurm)");
    return kExitUsage;
  }

  Exploration exploration(setup);
  g_exploration = &exploration;
  struct Forget {
    ~Forget() { g_exploration = nullptr; }
  } forget;
  if (g_interrupted)
    exploration.Stop();
  if (problem = exploration.Prepare(); !problem.empty()) {
    Say("the copies could not be made: " + problem +
        "; the project is unchanged");
    return kExitFailed;
  }
  const ExploreCost& cost = exploration.Cost();
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", cost.copySeconds);
  Say(std::to_string(exploration.Variants().size()) + " copies made in " +
      seconds + " s (" + std::to_string(cost.counts.cloned) +
      " files cloned, " + std::to_string(cost.counts.linked) + " linked, " +
      std::to_string(cost.counts.copied) + " copied)");
  Say("exploring " + std::to_string(exploration.Variants().size()) +
      " variants of " + setup.design + " on the " + setup.engine.engine +
      " engine, " + std::to_string(ParallelRuns(setup.engine)) + " at once");

  std::vector<VariantState> shown(exploration.Variants().size(),
                                  VariantState::Waiting);
  problem = exploration.Run([&] {
    const auto& results = exploration.Results();
    for (std::size_t i = 0; i < results.size(); ++i) {
      const VariantState state = results[i].progress.state;
      if (state == shown[i])
        continue;
      shown[i] = state;
      std::string line =
          "variant " + std::to_string(results[i].variant.number) + " (" +
          VariantText(results[i].variant) + ") " + VariantStateText(state);
      if (state == VariantState::Failed && !results[i].progress.note.empty())
        line += ": " + results[i].progress.note;
      Say(line);
    }
  });
  std::fputs(ResultsTable(exploration.Results(), exploration.Figures()).c_str(),
             stdout);
  std::fflush(stdout);
  if (const std::string written = exploration.WriteResults(); !written.empty())
    Say(written);

  char own[128];
  std::snprintf(own, sizeof own,
                "own time: copies %.3f s, submitting %.3f s, collecting %.3f s",
                cost.copySeconds, cost.submitSeconds, cost.collectSeconds);
  Say(own);

  int succeeded = 0;
  bool allRan = true;
  for (const VariantResult& r : exploration.Results()) {
    succeeded += r.progress.state == VariantState::Succeeded;
    allRan = allRan && (r.progress.state == VariantState::Succeeded ||
                        r.progress.state == VariantState::Failed);
  }
  if (!problem.empty()) {
    Say(problem);
    return kExitFailed;
  }
  if (exploration.Stopped() || g_interrupted) {
    Say("the exploration was stopped");
    return kExitFailed;
  }
  if (!RememberEngine(ini, setup.engine))
    Say("the engine settings could not be kept in " + ini);
  if (succeeded == 0) {
    Say("no variant succeeded");
    return kExitFailed;
  }
  Say(std::to_string(succeeded) + " of " +
      std::to_string(exploration.Results().size()) +
      " variants succeeded; results in " +
      JoinPath(ExploreDirectory(setup.project), kResultsFileName));
  return allRan ? kExitSucceeded : kExitFailed;
}

} // namespace kelt::flow
