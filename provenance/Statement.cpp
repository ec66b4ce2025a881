// Building and reading the statement's JSON.
#include "Statement.h"

#include "core/Environment.h"
#include "core/FileLayer.h"
#include "core/LauncherPath.h"
#include "core/Sha256.h"
#include "project/ProjectStatus.h"
#include "record/ObservedInputs.h"
#include "record/StepRules.h"

#include <QJsonArray>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>

namespace kelt::provenance {
namespace {

// Builds the in-toto statement with SLSA provenance for a finished step and reads one back into a
// StatementView. BuildStatement gathers outputs, inputs, options and runs from the StepEnd;
// EarlierStatements links inputs to the statements of the steps that made them, and ToolPrograms
// finds the programs used. PortableName replaces known directories in a path by a prefix, and
// PathOfName turns such a name back into a path. ViewStatement expects the member names
// BuildStatement writes, so the two must change together.
constexpr const char* kKeltVersion = "3.0Release  Aug/31/95";

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// A member that is missing or of another type reads as an empty string; ViewStatement relies on
// this and tests only what it needs.
std::string S(const QJsonValue& value) {
  return value.toString().toStdString();
}

// For text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the first
// erase empties the string. Tabs are kept.
std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// Cuts to whole seconds in UTC: 1'999'999'999 ns gives 1970-01-01T00:00:01Z.
std::string TimeOf(std::int64_t ns) {
  const std::time_t seconds = static_cast<std::time_t>(ns / 1'000'000'000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

QJsonObject Digest(const std::string& sha256) {
  QJsonObject digest;
  digest["sha256"] = Q(sha256);
  return digest;
}

// No digest is written for std::nullopt and no annotations for an empty object, so a reader finds
// absent members rather than empty ones.
QJsonObject Described(const std::string& name,
                      const std::optional<std::string>& sha256,
                      QJsonObject annotations) {
  QJsonObject out;
  out["name"] = Q(name);
  if (sha256)
    out["digest"] = Digest(*sha256);
  if (!annotations.isEmpty())
    out["annotations"] = annotations;
  return out;
}

// The products of the steps the node reads from, by path, with the
// statement beside each such step's main product.
std::map<std::string, std::string>
EarlierStatements(const flow::UpdateNode& node,
                  const flow::DesignFiles& design) {
  std::map<std::string, std::string> out;
  NameResolver names;
  for (flow::UpdateStage stage : node.after) {
    const flow::UpdateNode& other = flow::NodeOf(stage);
    if (!flow::NodeApplies(other, design) || other.outputs.empty())
      continue;
    std::string statement;
    // The main product may have several candidate files; the first with a statement beside it
    // serves for the whole step.
    for (const std::string& main :
         flow::FilesOf(other.outputs.front(), design, names))
      if (std::error_code ec;
          std::filesystem::is_regular_file(StatementPathOf(main), ec)) {
        statement = StatementPathOf(main);
        break;
      }
    if (statement.empty())
      continue;
    // Every output of the step points to that one statement. emplace keeps the first entry, so a
    // path made by two steps goes to the one that comes earlier in node.after.
    for (flow::FileSet set : other.outputs)
      for (const std::string& made : flow::FilesOf(set, design, names))
        out.emplace(made, statement);
  }
  return out;
}

// The path below the first of the directories that holds it.
std::string BelowOneOf(const std::string& path,
                       const std::vector<std::string>& roots) {
  for (std::string root : roots) {
    while (root.size() > 1 && root.back() == '/')
      root.pop_back();
    // The slash after the root must match too: below /a/lib, /a/lib/x/y gives x/y, but /a/libx/y
    // is no match. The size test keeps path[root.size()] in range and the result non-empty.
    if (path.size() > root.size() + 1 &&
        path.compare(0, root.size(), root) == 0 && path[root.size()] == '/')
      return path.substr(root.size() + 1);
  }
  return std::filesystem::path(path).filename().string();
}

} // namespace

// A step named route gives urn:kelt:step:route:v1. ViewStatement tests for the part before the
// step name, so a change here must be made there too.
std::string BuildType(const std::string& step) {
  return "urn:kelt:step:" + step + ":v1";
}

std::string StatementPathOf(const std::string& product) {
  return product + kStatementSuffix;
}

Device CurrentDevice() {
  return {Trimmed(ProjectStatus(STATUS_FAMILY)),
          Trimmed(ProjectStatus(STATUS_DEVICE)),
          Trimmed(ProjectStatus(STATUS_SPEED)),
          Trimmed(ProjectStatus(STATUS_PACKAGE)),
          Trimmed(ProjectStatus(STATUS_PART))};
}

// Compares family and part alone; device, speed and package may differ.
bool SameDevice(const Device& a, const Device& b) {
  return a.family == b.family && a.part == b.part;
}

std::string DeviceText(const Device& device) {
  std::string text = device.part.empty() ? device.device : device.part;
  if (!device.family.empty())
    text += " (" + device.family + ")";
  return text;
}

// Sets up a Locator for one path. For many paths, build one Locator and use the other overload, as
// BuildStatement does.
std::string PortableName(const std::string& path, const std::string& project) {
  flow::Locator locator(project);
  return PortableName(path, locator);
}

// The Locator decides which prefix a path gets. System files and those elsewhere go on to the home
// directory test and, if that fails, keep their path unchanged.
std::string PortableName(const std::string& path, flow::Locator& locator) {
  const flow::Located at = locator.Locate(path);
  switch (at.place) {
  case flow::Place::Project:
    return at.name;
  case flow::Place::Suite:
    return "$SDIR/" + at.name;
  case flow::Place::Vendor:
    return "$KDEV/" + at.name;
  case flow::Place::EpldVendor:
    return "$KDEVEPLD/" + at.name;
  case flow::Place::VendorLibrary:
    // A library file may lie under any directory of the list, so the part below the matching one
    // is taken; PathOfName searches the same list.
    return "$KDEV/" + BelowOneOf(at.path, KdevList());
  case flow::Place::EpldLibrary:
    return "$KDEVEPLD/" + BelowOneOf(at.path, KdevepldList());
  case flow::Place::System:
  case flow::Place::Elsewhere:
    break;
  }
  std::string home = EnvironmentValue("HOME");
  while (home.size() > 1 && home.back() == '/')
    home.pop_back();
  // With HOME /h/u, /h/u/a becomes ~/a, while /h/u2/a stays whole because the character after the
  // home directory is no slash.
  if (!home.empty() && home != "/" && path.size() > home.size() &&
      path.compare(0, home.size(), home) == 0 && path[home.size()] == '/')
    return "~" + path.substr(home.size());
  return path;
}

// Goes the other way from PortableName: a prefixed name is looked up in the directories of its
// list, ~/ in HOME, and a name without prefix or leading slash in the project.
std::string PathOfName(const std::string& name, const std::string& project) {
  struct Root {
    const char* prefix;
    const std::vector<std::string>& (*list)();
  };
  // The slash in each prefix keeps $KDEV/ from matching a $KDEVEPLD/ name. The table holds
  // functions, not lists, so the list is asked for at each lookup.
  static const Root kRoots[] = {{"$SDIR/", &SdirList},
                                {"$KDEVEPLD/", &KdevepldList},
                                {"$KDEV/", &KdevList}};
  for (const Root& root : kRoots) {
    const std::string prefix = root.prefix;
    if (name.compare(0, prefix.size(), prefix) != 0)
      continue;
    const std::string relative = name.substr(prefix.size());
    const std::vector<std::string>& list = root.list();
    // The first directory that has the file wins: with /a and /b, $KDEV/x gives /b/x if only /b
    // has it.
    for (const std::string& dir : list)
      if (std::error_code ec;
          std::filesystem::exists(JoinPath(dir, relative), ec))
        return JoinPath(dir, relative);
    // Found nowhere, the name still becomes a path in the first directory, so the caller has a
    // path to try and to report.
    return list.empty() ? name : JoinPath(list.front(), relative);
  }
  if (name.rfind("~/", 0) == 0)
    return EnvironmentValue("HOME") + name.substr(1);
  if (!name.empty() && name.front() == '/')
    return name;
  return JoinPath(project, name);
}

// Collects program names first, from the observed readers of the inputs or, for a step not
// observed, from the commands of its runs. Each name is then given a file and its digest.
std::vector<ToolProgram> ToolPrograms(const flow::UpdateNode& node,
                                      const flow::StepFacts& facts,
                                      const std::vector<flow::RunRow>& runs) {
  std::set<std::string> names;
  // A program started by its path (a batch file of the suite) is found
  // there, not on PATH.
  std::map<std::string, std::string> startedAt;
  if (facts.observed)
    for (const flow::FileFacts& f : facts.inputs)
      if (!f.by.empty())
        names.insert(f.by);
  if (!facts.observed)
    for (const flow::RunRow& run : runs) {
      const std::string name = flow::ProgramName(run.command);
      names.insert(name);
      std::string word = run.command.substr(0, run.command.find(' '));
      // A quoted path may hold blanks: for "/a b/run" x the word was cut at the first blank to
      // "/a, so it is taken again between the quotes as /a b/run.
      if (word.size() > 1 && word.front() == '"')
        word = run.command.substr(1, run.command.find('"', 1) - 1);
      if (word.find('/') != std::string::npos)
        if (std::error_code ec; std::filesystem::is_regular_file(word, ec))
          startedAt.emplace(name, word);
    }
  // Also reached when the step was observed but no input names a reader.
  if (names.empty())
    for (const char* program : node.programs)
      names.insert(program);
  std::vector<ToolProgram> tools;
  for (const std::string& name : names) {
    ToolProgram tool;
    tool.name = name;
    // The file the observed tool ran: its digest is in the facts already.
    for (const flow::FileFacts& f : facts.inputs)
      if (f.exists && f.sha256 && flow::ProgramName(f.path) == name) {
        tool.path = f.path;
        tool.sha256 = f.sha256;
        break;
      }
    if (tool.path.empty()) {
      const auto at = startedAt.find(name);
      tool.path = at != startedAt.end() ? at->second : FindOnPath(name);
      // A program of the node that is not on PATH did not run.
      if (tool.path.empty())
        continue;
      tool.sha256 = FileSha256Hex(tool.path);
    }
    tools.push_back(std::move(tool));
  }
  return tools;
}

QJsonObject BuildStatement(const flow::StepEnd& end, const Device& device) {
  const std::string& project = end.design.projectDirectory;
  flow::Locator locator(project);
  QJsonArray subjects;
  // An output without a digest is not named, so a step with no digested output yields a statement
  // that ViewStatement refuses.
  for (const flow::FileFacts& f : end.facts.outputs)
    if (f.exists && f.sha256)
      subjects.append(Described(PortableName(f.path, locator), f.sha256, {}));

  QJsonObject design;
  design["name"] = Q(end.design.designName);
  design["type"] = Q(end.design.designType);
  QJsonObject part;
  part["family"] = Q(device.family);
  part["device"] = Q(device.device);
  part["speed"] = Q(device.speed);
  part["package"] = Q(device.package);
  part["part"] = Q(device.part);
  // The option record in its order: a later entry of a key may matter.
  QJsonArray options;
  for (const flow::OptionEntry& o : end.facts.options) {
    QJsonObject entry;
    entry["key"] = Q(o.key);
    entry["value"] = Q(o.value);
    options.append(entry);
  }
  QJsonObject external;
  external["step"] = Q(end.node.name);
  external["design"] = design;
  external["device"] = part;
  external["options"] = options;

  const std::map<std::string, std::string> earlier =
      EarlierStatements(end.node, end.design);
  // Keeps the digest of each statement file, since many inputs may come from one step. A file that
  // cannot be hashed is kept as an empty string and gets no link.
  std::map<std::string, std::string> statementDigests;
  QJsonArray dependencies;
  for (const flow::FileFacts& f : end.facts.inputs) {
    QJsonObject annotations;
    annotations["kind"] = "file";
    if (!f.by.empty())
      annotations["readBy"] = Q(f.by);
    // A file looked for and not found is still an input: it is listed without a digest, and
    // Describe prints it as missing.
    if (!f.exists)
      annotations["absent"] = true;
    // The map is keyed by the paths FilesOf gives, so the link depends on f.path being spelled the
    // same way.
    if (const auto at = earlier.find(f.path); at != earlier.end()) {
      auto digest = statementDigests.find(at->second);
      if (digest == statementDigests.end())
        digest = statementDigests
                     .emplace(at->second,
                              FileSha256Hex(at->second).value_or(std::string()))
                     .first;
      if (!digest->second.empty()) {
        QJsonObject statement;
        statement["name"] = Q(PortableName(at->second, locator));
        statement["digest"] = Digest(digest->second);
        annotations["statement"] = statement;
      }
    }
    dependencies.append(Described(PortableName(f.path, locator),
                                  f.exists ? f.sha256 : std::nullopt,
                                  annotations));
  }
  for (const ToolProgram& tool : ToolPrograms(end.node, end.facts, end.runs)) {
    QJsonObject annotations;
    annotations["kind"] = "tool";
    // Where it lies, when that is no place PATH finds it.
    if (FindOnPath(tool.name) != tool.path)
      annotations["path"] = Q(PortableName(tool.path, locator));
    dependencies.append(Described(tool.name, tool.sha256, annotations));
  }

  QJsonObject internal;
  internal["observed"] = end.facts.observed;
  // Products restored from a result cache were made by the run its record
  // keeps; the statement names that record, so the claim can be followed
  // to the store it came from.
  for (const flow::RunRow& run : end.runs)
    if (run.restored) {
      // With several restored runs, the last one is what stays in restoredFrom.
      QJsonObject from;
      from["store"] = Q(run.restored->store);
      from["actionKey"] = Q(run.restored->key);
      from["madeOn"] = Q(run.restored->madeAt);
      from["madeBy"] = Q(run.restored->madeBy);
      internal["restoredFrom"] = from;
    }
  QJsonObject definition;
  definition["buildType"] = Q(BuildType(end.node.name));
  definition["externalParameters"] = external;
  definition["internalParameters"] = internal;
  definition["resolvedDependencies"] = dependencies;

  QJsonObject builder;
  builder["id"] = kBuilderId;
  QJsonObject version;
  version["kelt"] = kKeltVersion;
  builder["version"] = version;
  QJsonObject metadata;
  // The last run stands for the step: id 42 gives kelthist.db#42. With an id of 0 the member is
  // left out, which Describe prints as not recorded.
  if (!end.runs.empty() && end.runs.back().id != 0)
    metadata["invocationId"] =
        Q("kelthist.db#" + std::to_string(end.runs.back().id));
  metadata["startedOn"] = Q(TimeOf(end.facts.startedNs));
  metadata["finishedOn"] = Q(TimeOf(end.facts.endedNs));
  QJsonArray byproducts;
  std::set<std::string> logs;
  for (const flow::RunRow& run : end.runs) {
    if (run.log.empty())
      continue;
    const std::string log =
        run.log.front() == '/' ? run.log : JoinPath(run.directory, run.log);
    if (!logs.insert(log).second)
      continue;
    // A log that cannot be hashed is left out rather than listed without a digest.
    if (const std::optional<std::string> sha = FileSha256Hex(log)) {
      QJsonObject annotations;
      annotations["kind"] = "log";
      byproducts.append(
          Described(PortableName(log, locator), sha, annotations));
    }
  }
  QJsonObject details;
  details["builder"] = builder;
  details["metadata"] = metadata;
  details["byproducts"] = byproducts;

  QJsonObject predicate;
  predicate["buildDefinition"] = definition;
  predicate["runDetails"] = details;
  QJsonObject statement;
  statement["_type"] = kStatementType;
  statement["subject"] = subjects;
  statement["predicateType"] = kPredicateType;
  statement["predicate"] = predicate;
  return statement;
}

namespace {

// Reads what Described wrote. The kind argument is the fallback for an entry without a kind
// annotation, as the subjects are.
Resource ResourceOf(const QJsonObject& o, const std::string& kind) {
  Resource r;
  r.name = S(o.value("name"));
  r.sha256 = S(o.value("digest").toObject().value("sha256"));
  const QJsonObject a = o.value("annotations").toObject();
  r.kind = a.contains("kind") ? S(a.value("kind")) : kind;
  r.readBy = S(a.value("readBy"));
  r.path = S(a.value("path"));
  const QJsonObject statement = a.value("statement").toObject();
  r.statementName = S(statement.value("name"));
  r.statementSha256 = S(statement.value("digest").toObject().value("sha256"));
  return r;
}

// Accepts exactly 64 lower-case hex digits; the same digest in upper case is refused.
bool IsSha256(const std::string& text) {
  return text.size() == 64 &&
         text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

} // namespace

std::optional<StatementView> ViewStatement(const QJsonObject& statement,
                                           std::string& why) {
  if (S(statement.value("_type")) != kStatementType) {
    why = "not an in-toto statement";
    return std::nullopt;
  }
  if (S(statement.value("predicateType")) != kPredicateType) {
    why = "its predicate is not SLSA provenance";
    return std::nullopt;
  }
  const QJsonObject predicate = statement.value("predicate").toObject();
  const QJsonObject definition = predicate.value("buildDefinition").toObject();
  const QJsonObject details = predicate.value("runDetails").toObject();
  StatementView view;
  view.buildType = S(definition.value("buildType"));
  // The builder id must match exactly, while the build type is tested by its start only, since the
  // step name follows there.
  if (S(details.value("builder").toObject().value("id")) != kBuilderId ||
      view.buildType.rfind("urn:kelt:step:", 0) != 0) {
    why = "it was not made by KELT";
    return std::nullopt;
  }
  const QJsonObject external =
      definition.value("externalParameters").toObject();
  view.step = S(external.value("step"));
  const QJsonObject design = external.value("design").toObject();
  view.design = S(design.value("name"));
  view.designType = S(design.value("type"));
  const QJsonObject device = external.value("device").toObject();
  view.device = {S(device.value("family")), S(device.value("device")),
                 S(device.value("speed")), S(device.value("package")),
                 S(device.value("part"))};
  for (const QJsonValue& v : external.value("options").toArray())
    view.options.push_back(
        {S(v.toObject().value("key")), S(v.toObject().value("value"))});
  const QJsonObject internal =
      definition.value("internalParameters").toObject();
  view.observed = internal.value("observed").toBool();
  if (internal.contains("restoredFrom")) {
    const QJsonObject from = internal.value("restoredFrom").toObject();
    view.restored = flow::RestoredFrom{
        S(from.value("store")), S(from.value("madeOn")),
        S(from.value("madeBy")), S(from.value("actionKey")), 0};
  }
  for (const QJsonValue& v : statement.value("subject").toArray())
    view.subjects.push_back(ResourceOf(v.toObject(), "file"));
  for (const QJsonValue& v : definition.value("resolvedDependencies").toArray())
    view.dependencies.push_back(ResourceOf(v.toObject(), "file"));
  for (const QJsonValue& v : details.value("byproducts").toArray())
    view.byproducts.push_back(ResourceOf(v.toObject(), "log"));
  const QJsonObject metadata = details.value("metadata").toObject();
  view.builderVersion =
      S(details.value("builder").toObject().value("version").toObject().value(
          "kelt"));
  view.invocationId = S(metadata.value("invocationId"));
  view.startedOn = S(metadata.value("startedOn"));
  view.finishedOn = S(metadata.value("finishedOn"));
  // Products and step are the least a statement must name; the members read above that are missing
  // stay empty and do not refuse it.
  if (view.subjects.empty() || view.step.empty()) {
    why = "it names no product or no step";
    return std::nullopt;
  }
  // Applies to products only: a dependency may lack a digest, as a file that was looked for and
  // missing does.
  for (const Resource& r : view.subjects)
    if (r.name.empty() || !IsSha256(r.sha256)) {
      why = "a product has no SHA-256 digest";
      return std::nullopt;
    }
  return view;
}

} // namespace kelt::provenance
