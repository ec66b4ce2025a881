// The exploration window's rules.
#include "EXPL01M.h"

#include "Exploration.h"

namespace kelt::flow {

ExploreDialogState OpenExploreDialog(const EngineSettings& remembered) {
  ExploreDialogState state;
  state.engine = remembered.engine;
  state.slotCount = remembered.slotCount;
  state.partition = remembered.partition;
  if (!remembered.license.empty())
    state.licenses =
        remembered.license + ":" + std::to_string(remembered.licenseCount);
  return state;
}

ExploreChoice DialogChoice(const ExploreDialogState& state) {
  ExploreChoice choice;
  choice.placement = {state.placementFrom, state.placementTo};
  choice.routing = {state.routingFrom, state.routingTo};
  for (const std::string* name : {&state.switch1, &state.switch2})
    if (*name != kNoSwitch && !name->empty())
      choice.switches.push_back(*name);
  return choice;
}

std::string DialogEngine(const ExploreDialogState& state,
                         EngineSettings& settings) {
  settings = {};
  settings.engine = state.engine;
  settings.slotCount = state.slotCount;
  settings.partition = state.partition;
  if (state.licenses.empty())
    return {};
  return ParseLicense(state.licenses, settings);
}

std::string CountText(const ExploreDialogState& state) {
  const ExploreChoice choice = DialogChoice(state);
  if (const std::string problem = CheckChoice(choice); !problem.empty())
    return problem;
  EngineSettings settings;
  if (const std::string problem = DialogEngine(state, settings);
      !problem.empty())
    return problem;
  const int count = VariantCount(choice);
  return std::to_string(count) + (count == 1 ? " variant, " : " variants, ") +
         std::to_string(std::min(count, ParallelRuns(settings))) + " at once";
}

ExploreButtons Buttons(const ExploreDialogState& state,
                       const std::vector<VariantResult>& results) {
  ExploreButtons buttons;
  EngineSettings settings;
  buttons.start = !state.running && CheckChoice(DialogChoice(state)).empty() &&
                  DialogEngine(state, settings).empty();
  buttons.stop = state.running;
  buttons.close = !state.running;
  for (const VariantResult& r : results)
    if (r.variant.number == state.selectedVariant)
      buttons.adopt =
          !state.running && r.progress.state == VariantState::Succeeded;
  return buttons;
}

std::string ExploreRefusal(const std::string& design, const std::string& family,
                           const std::string& iniFamily) {
  if (design.find_first_not_of(' ') == std::string::npos)
    return "No design is selected: choose one with Design Entry first.";
  std::string problem = CheckFamily(family);
  if (problem.empty())
    problem = CheckFamily(iniFamily);
  if (!problem.empty())
    problem[0] = static_cast<char>(std::toupper(problem[0]));
  return problem.empty() ? problem : problem + ".";
}

} // namespace kelt::flow
