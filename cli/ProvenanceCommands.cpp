// --provenance, --verify and --keygen.
#include "ProvenanceCommands.h"

#include "Console.h"

#include "flow/FlowMonitor.h"
#include "flow/StepOptions.h"
#include "provenance/ProvenanceText.h"
#include "provenance/StatementCheck.h"

#include <cstdio>

namespace kelt::cli {
namespace {

// Makes, prints or checks a product's statement, one command per run. RunStatementCommand picks
// the command, and each one reports problems through Say and returns the exit status. Show and
// Verify both stop with the loader's own status when no statement can be loaded. Verify alone
// needs a project: it opens one through the caller's callback, then compares the statement with
// the options and device that are current afterwards.
int Keygen() {
  std::string privatePath, publicPath;
  const std::string problem =
      provenance::GenerateKeyFiles(privatePath, publicPath);
  if (!problem.empty()) {
    Say(problem);
    return kExitFailed;
  }
  Say("the signing key is " + privatePath + " (readable by you only)");
  Say("its public key, for others to check with, is " + publicPath);
  return kExitSucceeded;
}

int Show(const HeadlessRequest& request) {
  const provenance::LoadResult loaded =
      provenance::LoadStatement(request.provenance);
  if (!loaded.statement) {
    Say(loaded.problem);
    return loaded.status;
  }
  std::string out;
  // The JSON bypasses TerminalText and goes out as CanonicalJson gives it plus one line break;
  // only the worded lines are prepared for a terminal.
  if (request.json)
    out = provenance::CanonicalJson(loaded.statement->json) + "\n";
  else
    for (const std::string& line :
         provenance::ProvenanceLines(*loaded.statement))
      out += TerminalText(line, false) + "\n";
  ConsoleWrite(stdout, out);
  return kExitSucceeded;
}

int Verify(const HeadlessRequest& request, const OpenProject& openProject) {
  const provenance::LoadResult loaded =
      provenance::LoadStatement(request.verify);
  if (!loaded.statement) {
    Say(loaded.problem);
    return loaded.status;
  }
  // A key named with --key must be readable, or the check ends as bad usage before a project is
  // opened. Without --key the configured key may be absent, and CheckStatement then gets a null
  // pointer.
  std::optional<provenance::Key> key;
  if (!request.key.empty()) {
    std::string problem;
    key = provenance::Key::ReadFile(request.key, false, problem);
    if (!key) {
      Say("the key " + problem);
      return kExitUsage;
    }
  } else {
    key = provenance::ConfiguredPublicKey();
  }
  const provenance::LoadedStatement& statement = *loaded.statement;
  // The options and the device as the project holds them now.
  if (const int status = openProject(request.project.empty() ? statement.project
                                                             : request.project,
                                     statement.view.design);
      status != kExitSucceeded)
    return status;
  provenance::CheckContext context;
  context.device = provenance::CurrentDevice();
  // Looks the options up by step name when the check asks for them, so the project must already be
  // open. A step the update graph does not hold gives an empty list.
  context.options = [](const std::string& step) {
    for (const flow::UpdateNode& node : flow::UpdateGraph())
      if (step == node.name)
        return flow::CurrentOptions(node.options, flow::CurrentDesignFiles());
    return std::vector<flow::OptionEntry>();
  };
  const provenance::CheckResult result = provenance::CheckStatement(
      statement, context, key ? &*key : nullptr, !request.key.empty());
  Say(result.message);
  return result.status;
}

} // namespace

bool AsksForStatement(const HeadlessRequest& request) {
  return request.keygen || !request.provenance.empty() ||
         !request.verify.empty();
}

// Verify is the fallback, so call this only when AsksForStatement is true; otherwise it would try
// to load a statement from an empty path.
int RunStatementCommand(const HeadlessRequest& request,
                        const OpenProject& openProject) {
  if (request.keygen)
    return Keygen();
  if (!request.provenance.empty())
    return Show(request);
  return Verify(request, openProject);
}

} // namespace kelt::cli
