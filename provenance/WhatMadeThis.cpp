// The statements of a step's products, shown and checked.
#include "WhatMadeThis.h"

#include "ProvenanceText.h"

#include "core/FileLayer.h"
#include "flow/FlowMonitor.h"
#include "flow/StepOptions.h"

#include <algorithm>
#include <filesystem>

namespace kelt::provenance {
namespace {

// The statement of the node's last good run: beside its first product that
// has one, as the step's end writes it beside the first product it made.
std::string StatementOfNode(const flow::UpdateNode& node,
                            const flow::DesignFiles& design) {
  NameResolver names;
  for (flow::FileSet set : node.outputs)
    for (const std::string& made : flow::FilesOf(set, design, names))
      if (std::error_code ec;
          std::filesystem::is_regular_file(StatementPathOf(made), ec))
        return StatementPathOf(made);
  return {};
}

} // namespace

CheckContext ContextAsNow() {
  CheckContext context;
  context.device = CurrentDevice();
  context.options = [](const std::string& step) {
    for (const flow::UpdateNode& node : flow::UpdateGraph())
      if (step == node.name)
        return flow::CurrentOptions(node.options, flow::CurrentDesignFiles());
    return std::vector<flow::OptionEntry>();
  };
  return context;
}

WhatMade WhatMadeStep(const flow::DesignFiles& design, ChartStep step,
                      std::int64_t session, flow::RunRecord* record) {
  WhatMade out;
  // The statement names the last run of its session, the step's last good
  // one; the session asked about is its own when that run is one of it.
  std::vector<std::string> sessionRuns;
  if (session != 0 && record != nullptr)
    for (const flow::RunRow& run : record->LastSession(design.designName, step))
      if (run.session == session)
        sessionRuns.push_back("kelthist.db#" + std::to_string(run.id));
  const std::optional<Key> key = ConfiguredPublicKey();
  const CheckContext context = ContextAsNow();
  bool ofTheRun = session == 0;
  for (const flow::UpdateNode& node : flow::UpdateGraph()) {
    if (node.chartStep != step || !flow::NodeApplies(node, design))
      continue;
    const std::string path = StatementOfNode(node, design);
    if (path.empty())
      continue;
    const LoadResult loaded = LoadStatement(path);
    MadeAnswer answer;
    answer.statement = path;
    if (!loaded.statement) {
      answer.check = {loaded.status, loaded.problem};
      out.answers.push_back(std::move(answer));
      continue;
    }
    const LoadedStatement& statement = *loaded.statement;
    if (out.title.empty())
      out.title = "What made " +
                  std::filesystem::path(statement.product).filename().string() +
                  "?";
    answer.lines = ProvenanceLines(statement);
    answer.check =
        CheckStatement(statement, context, key ? &*key : nullptr, false);
    if (std::find(sessionRuns.begin(), sessionRuns.end(),
                  statement.view.invocationId) != sessionRuns.end())
      ofTheRun = true;
    out.answers.push_back(std::move(answer));
  }
  if (out.title.empty())
    out.title =
        std::string("What made the ") + flow::StepTitle(step) + " products?";
  if (out.answers.empty())
    out.note = std::string("No statement of what made the ") +
               flow::StepTitle(step) + " products of " + design.designName +
               " is beside them: they were made before statements were "
               "written, or by hand.";
  else if (!ofTheRun)
    out.note = "The statement beside the products is not of the run "
               "chosen: it names the run that made them as they are.";
  return out;
}

} // namespace kelt::provenance
