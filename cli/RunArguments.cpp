// Reading --run and --update.
#include "RunArguments.h"

#include "ArgumentReader.h"
#include "steps/StepTable.h"

#include "core/StartupHooks.h"

#include <algorithm>

namespace kelt::cli {

// Turns the command line into a HeadlessRequest, or into an error text for bad usage.
// ParseRunArguments first uses AsksForRun to leave a window start alone, then lets an
// ArgumentReader walk the options and fill the request. Only after that walk does it judge which
// options may stand together, so their order on the line does not matter. The cache's and the
// statements' commands return early, before the rules for steps and updates. Errors gather in the
// reader and are copied into the result at each of these returns.
bool AsksForRun(const std::vector<std::string>& arguments) {
  return ArgumentReader(arguments).Has({"--run", "--update", "--dry-run",
                                        "--download", "--inputs", "--rebuild",
                                        "--provenance", "--verify", "--keygen",
                                        "--cache-stats", "--cache-explain"});
}

// isRun stays true when the usage is bad, so a caller has to look at error as well before it acts
// on the request.
ParsedRun ParseRunArguments(const std::vector<std::string>& arguments) {
  ParsedRun parsed;
  parsed.isRun = AsksForRun(arguments);
  if (!parsed.isRun)
    return parsed;
  HeadlessRequest& request = parsed.request;
  ArgumentReader reader(arguments);
  // Looked up before the loop because it changes how --rebuild reads: beside --verify it is a bare
  // switch, otherwise it takes a step. "--rebuild --verify F" therefore reads the same as
  // "--verify F --rebuild".
  const bool verifying = reader.Has({"--verify"});
  while (reader.Next()) {
    const std::string& a = reader.Option();
    if (a == "--run")
      reader.ValueOnce(request.step);
    else if (a == "--update")
      request.update = true;
    else if (a == "--inputs")
      reader.ValueOnce(request.inputs);
    else if (a == "--rebuild" && verifying) {
      // After a check, the statement names the step to rebuild.
      if (request.verifyRebuild)
        reader.Fail("--rebuild is given twice");
      request.verifyRebuild = true;
    } else if (a == "--rebuild")
      reader.ValueOnce(request.rebuild);
    else if (a == "--provenance")
      reader.ValueOnce(request.provenance);
    else if (a == "--verify")
      reader.ValueOnce(request.verify);
    else if (a == "--key")
      reader.ValueOnce(request.key);
    else if (a == "--json")
      request.json = true;
    else if (a == "--keygen")
      request.keygen = true;
    else if (a == "--dry-run")
      request.dryRun = true;
    else if (a == "--cache-stats")
      request.cacheStats = true;
    else if (a == "--cache-explain")
      reader.ValueOnce(request.cacheExplain);
    else if (a == "--no-cache")
      request.noCache = true;
    else if (a == "--download")
      request.download = true;
    else if (a == "--project")
      reader.ValueOnce(request.project);
    else if (a == "--design")
      reader.ValueOnce(request.design);
    else if (a == "--yes" || a == "--no") {
      const Answer answer = a == "--yes" ? Answer::Yes : Answer::No;
      // Repeating the same answer is accepted: "--yes --yes" passes, while "--yes --no" fails at
      // the second option.
      if (request.answer && *request.answer != answer)
        reader.Fail("--yes and --no exclude each other");
      request.answer = answer;
    } else if (a == "--debug")
      SetDebugMessages(true);
    else
      reader.Unknown();
  }
  if (request.update && !request.step.empty())
    reader.Fail("--run and --update exclude each other");
  if (!request.inputs.empty() && (request.update || !request.step.empty()))
    reader.Fail(std::string("--inputs and ") +
                (request.update ? "--update" : "--run") +
                " exclude each other");
  // The message names just one of the conflicting options, tested in the order --update, --run,
  // --inputs.
  if (!request.rebuild.empty() &&
      (request.update || !request.step.empty() || !request.inputs.empty()))
    reader.Fail(std::string("--rebuild and ") +
                (request.update          ? "--update"
                 : !request.step.empty() ? "--run"
                                         : "--inputs") +
                " exclude each other");
  // The cache's commands stand alone.
  if (request.cacheStats || !request.cacheExplain.empty()) {
    // --no-cache is refused here too, because this branch returns before the general rule for it
    // below.
    if ((request.cacheStats && !request.cacheExplain.empty()) ||
        request.update || !request.step.empty() || !request.inputs.empty() ||
        !request.rebuild.empty() || !request.provenance.empty() ||
        !request.verify.empty() || request.keygen || request.noCache)
      reader.Fail("--cache-stats and --cache-explain go alone");
    parsed.error = reader.Error();
    return parsed;
  }
  // With --inputs or --rebuild, for instance, both conditions hold and --no-cache is refused.
  if (request.noCache && !request.update && request.step.empty())
    reader.Fail("--no-cache goes with --run or --update");
  // The statements' commands stand alone.
  const int statementCommands = (request.provenance.empty() ? 0 : 1) +
                                (request.verify.empty() ? 0 : 1) +
                                (request.keygen ? 1 : 0);
  // "--verify F --keygen" counts 2 and fails. A single statement command must return from this
  // block, since its empty step would be refused as unknown by the last check.
  if (statementCommands > 0) {
    if (statementCommands > 1 || request.update || !request.step.empty() ||
        !request.inputs.empty() || !request.rebuild.empty())
      reader.Fail("--provenance, --verify and --keygen go alone");
    else if (request.json && request.provenance.empty())
      reader.Fail("--json goes with --provenance");
    else if (!request.key.empty() && request.verify.empty())
      reader.Fail("--key goes with --verify");
    parsed.error = reader.Error();
    return parsed;
  }
  // No statement command was given if control gets here, so --json and --key have nothing to
  // belong to.
  if (request.json || !request.key.empty())
    reader.Fail(std::string(request.json ? "--json goes with --provenance"
                                         : "--key goes with --verify"));
  // When both switches are given without --update, the message names --dry-run.
  if (!request.update && (request.dryRun || request.download))
    reader.Fail(std::string(request.dryRun ? "--dry-run" : "--download") +
                " goes with --update");
  // An empty step is refused here as well, as with --dry-run alone. The steps of --inputs and
  // --rebuild are not checked here; ShowStepInputs and RebuildFromCommandLine look those names up
  // themselves.
  if (!request.update && request.inputs.empty() && request.rebuild.empty()) {
    const auto& names = steps::HeadlessStepNames();
    if (std::find(names.begin(), names.end(), request.step) == names.end())
      reader.Fail("unknown step '" + request.step +
                  "' (funcsim, timesim, synth or implement)");
  }
  parsed.error = reader.Error();
  return parsed;
}

} // namespace kelt::cli
