// The command-line exploration: arguments, the project's checks, the run
// with Ctrl-C as Stop, the results and the exit status.
#include "ExploreCommandLine.h"

#include "ArgumentReader.h"
#include "Console.h"
#include "ExploreWords.h"
#include "HeadlessRun.h"
#include "RunInterruption.h"
#include "explore/Exploration.h"
#include "explore/ExploreCopy.h"
#include "implement/QRVW01M.h"

#include "core/FileLayer.h"
#include "project/ProjectIni.h"
#include "project/ProjectStatus.h"

#include <cstdio>

namespace kelt::cli {
namespace {

// Runs an exploration of design variants from the command line in two stages.
// ParseExploreArguments turns the switches into settings and one error text, touching no project;
// RunExplore does not look at that error, so its caller must. RunExplore then opens the project,
// lays the command line's settings over those remembered in KELT.INI, makes the copies, runs the
// variants and prints the table. Whatever is refused as bad usage is refused before any copy is
// made.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  return text;
}

} // namespace

ExploreArguments ParseExploreArguments(const std::vector<std::string>& args) {
  ExploreArguments parsed;
  ArgumentReader reader(args);
  // Looked up before the walk, so the switch may stand anywhere; without it the other arguments
  // are neither read nor reported.
  parsed.isExplore = reader.Has({"--explore"});
  if (!parsed.isExplore)
    return parsed;
  // Kept as text until the walk is over, so the default and a given range pass through the same
  // ParseEffortRange.
  std::string placement = "2";
  std::string routing = "2";
  bool placementGiven = false;
  bool routingGiven = false;
  while (reader.Next()) {
    const std::string& a = reader.Option();
    if (a == "--explore")
      continue;
    if (a == "--placement") {
      placement = reader.ValueOnce(placementGiven);
    } else if (a == "--routing") {
      routing = reader.ValueOnce(routingGiven);
    } else if (a == "--switch") {
      // May be repeated; the values are collected in the order given.
      parsed.choice.switches.push_back(reader.Value());
    } else if (a == "--engine") {
      parsed.engine = reader.Value();
      if (reader.Error().empty() && parsed.engine != "local" &&
          parsed.engine != "slurm")
        reader.Fail("unknown engine '" + parsed.engine + "' (local or slurm)");
    } else if (a == "--slots") {
      const std::string n = reader.Value();
      if (reader.Error().empty()) {
        // The length and digit tests come before stoi, which therefore cannot throw: "0012" gives
        // 12, while "0", "-3" and "12345" are refused.
        if (n.empty() || n.size() > 4 ||
            n.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(n) < 1)
          reader.Fail("--slots needs a number of at least 1, not '" + n + "'");
        else
          parsed.slotCount = std::stoi(n);
      }
    } else if (a == "--partition") {
      parsed.partition = reader.Value();
    } else if (a == "--licenses") {
      parsed.licenses = reader.Value();
      // A scratch target: only the error text matters here, and RunExplore parses the licences
      // again into the real settings.
      flow::EngineSettings check;
      if (reader.Error().empty())
        reader.Fail(flow::ParseLicense(*parsed.licenses, check));
    } else if (a == "--project") {
      parsed.project = reader.Value();
    } else if (a == "--design") {
      parsed.design = reader.Value();
    } else {
      reader.Unknown();
    }
  }
  if (reader.Error().empty())
    reader.Fail(flow::ParseEffortRange(placement, parsed.choice.placement));
  if (reader.Error().empty())
    reader.Fail(flow::ParseEffortRange(routing, parsed.choice.routing));
  // Comes last because it judges the choice with both ranges already filled in.
  if (reader.Error().empty())
    reader.Fail(flow::CheckChoice(parsed.choice));
  parsed.error = reader.Error();
  return parsed;
}

int RunExplore(const ExploreArguments& arguments,
               const std::string& keltProgram, RunInterruption& interruption) {
  // A closed output stops what is waited for, as in a step's run; it does
  // not count as the exploration's interruption.
  OnOutputGone([] { StopForInterrupt(); });
  // Clears the hook on every way out, early returns included.
  struct Unhook {
    ~Unhook() { OnOutputGone({}); }
  } unhook;
  if (const int status =
          OpenHeadlessProject(arguments.project, arguments.design, "explore");
      status != kExitSucceeded)
    return status;
  flow::ExploreSetup setup;
  setup.project = ProjectStatus(STATUS_PROJECT);
  setup.design = Trimmed(ProjectStatus(STATUS_DESIGN_NAME));
  setup.family = Trimmed(ProjectStatus(STATUS_FAMILY));
  setup.keltProgram = keltProgram;
  setup.choice = arguments.choice;
  // The implementation takes the family of the status table; the options
  // follow KELT.INI's family_type: either one an EPLD family is no design
  // to explore.
  std::string problem = flow::CheckFamily(setup.family);
  if (problem.empty())
    problem = flow::CheckFamily(IniFamilyType());
  if (!problem.empty()) {
    Say(problem);
    return kExitUsage;
  }
  const std::string ini = ProjectIniPath();
  std::vector<flow::SettingProblem> unusable;
  setup.engine = flow::RememberedEngine(ini, &unusable);
  // A setting the command line gives anew does not matter; any other one
  // would run the variants otherwise than the user asked (more at once
  // than there are licences): nothing runs, and KELT.INI keeps it.
  std::erase_if(unusable, [&](const flow::SettingProblem& p) {
    // With --slots 4 an unusable slots entry in KELT.INI is dropped from the list, but an unusable
    // licenses entry still ends the run.
    return (p.key == "slots" && arguments.slotCount) ||
           (p.key == "licenses" && arguments.licenses);
  });
  if (!unusable.empty()) {
    std::string text;
    for (const flow::SettingProblem& p : unusable)
      text += (text.empty() ? "" : "; ") + p.text;
    Say(text + "; correct it there or give it on the command line");
    return kExitUsage;
  }
  // An empty engine means none was given. The other settings are optionals, so even an empty
  // --partition replaces the remembered one.
  if (!arguments.engine.empty())
    setup.engine.engine = arguments.engine;
  if (arguments.slotCount)
    setup.engine.slotCount = *arguments.slotCount;
  if (arguments.partition)
    setup.engine.partition = *arguments.partition;
  if (arguments.licenses) {
    // Cleared first so that nothing of the remembered licences mixes with the given ones.
    setup.engine.license.clear();
    flow::ParseLicense(*arguments.licenses, setup.engine);
  }
  // A name from the command line was checked while parsing; this catches one remembered in
  // KELT.INI.
  if (setup.engine.engine != "local" && setup.engine.engine != "slurm") {
    Say("unknown engine '" + setup.engine.engine + "' in " + ini +
        " (local or slurm)");
    return kExitUsage;
  }

  // Declared before the reaction that refers to it, so it is destroyed after that reaction.
  flow::Exploration exploration(setup);
  // Before the variants start, an interrupt starts none of them.
  const RunInterruption::Reacting endsTheVariants(
      interruption, [&exploration](bool) { exploration.Stop(); });
  // Asked only after the reaction is in place: an interrupt that came earlier, such as while the
  // project was opened, would otherwise be missed.
  if (interruption.Happened())
    exploration.Stop();
  if (problem = exploration.Prepare(); !problem.empty()) {
    Say("the copies could not be made: " + problem +
        "; the project is unchanged");
    return kExitFailed;
  }
  const flow::ExploreCost& cost = exploration.Cost();
  Say(CopiesMadeText(exploration.Variants().size(), cost));
  Say(ExploringText(exploration.Variants().size(), setup.design,
                    setup.engine.engine, flow::ParallelRuns(setup.engine)));

  // The last state told for each variant, sized once Prepare has made them. All start as Waiting,
  // so that state is not announced at the start.
  std::vector<flow::VariantState> shown(exploration.Variants().size(),
                                        flow::VariantState::Waiting);
  problem = exploration.Run([&] {
    const auto& results = exploration.Results();
    // Each call scans all results and tells only the changes: a variant that goes from Waiting to
    // Failed between two calls gets one line, and one that stays as it was gets none.
    for (std::size_t i = 0; i < results.size(); ++i) {
      const flow::VariantState state = results[i].progress.state;
      if (state == shown[i])
        continue;
      shown[i] = state;
      std::string line = "variant " +
                         std::to_string(results[i].variant.number) + " (" +
                         flow::VariantText(results[i].variant) + ") " +
                         flow::VariantStateText(state);
      if (state == flow::VariantState::Failed &&
          !results[i].progress.note.empty())
        line += ": " + results[i].progress.note;
      // A failure's note may span several lines, and each gets its own prefix.
      SayLines(line);
    }
  });
  // The table goes to standard output and the messages to standard error, so it can be piped
  // alone. It is printed even when the run was stopped or met a problem.
  std::fputs(
      flow::ResultsTable(exploration.Results(), exploration.Figures()).c_str(),
      stdout);
  std::fflush(stdout);
  if (!exploration.ResultsProblem().empty())
    Say(exploration.ResultsProblem());

  char own[128];
  std::snprintf(own, sizeof own,
                "own time: copies %.3f s, submitting %.3f s, collecting %.3f s",
                cost.copySeconds, cost.submitSeconds, cost.collectSeconds);
  Say(own);

  int succeeded = 0;
  bool allRan = true;
  for (const flow::VariantResult& r : exploration.Results()) {
    succeeded += r.progress.state == flow::VariantState::Succeeded;
    // A failed variant still counts as run; one left in any other state does not.
    allRan = allRan && (r.progress.state == flow::VariantState::Succeeded ||
                        r.progress.state == flow::VariantState::Failed);
  }
  // Tested before the stop, so a run that was stopped and also met a problem reports the problem.
  if (!problem.empty()) {
    // The cluster's commands answer in lines of their own.
    SayLines(problem);
    return kExitFailed;
  }
  if (exploration.Stopped() || interruption.Happened()) {
    Say("the exploration was stopped");
    return kExitFailed;
  }
  // Reached only when the run met no problem and was not stopped, so other runs leave the
  // remembered engine alone. Failing to save is told but does not change the exit status.
  if (!flow::RememberEngine(ini, setup.engine))
    Say("the engine settings could not be kept in " + ini);
  if (succeeded == 0) {
    Say("no variant succeeded");
    return kExitFailed;
  }
  Say(SucceededText(
      succeeded, exploration.Results().size(),
      JoinPath(flow::ExploreDirectory(setup.project), flow::kResultsFileName)));
  // Three succeeded and one failed gives success; three succeeded and one that never finished
  // gives failure.
  return allRan ? kExitSucceeded : kExitFailed;
}

} // namespace kelt::cli
