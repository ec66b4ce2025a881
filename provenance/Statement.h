// The statement of what made a step's products: an in-toto Statement v1
// with an SLSA provenance v1 predicate. Subjects are the products by
// SHA-256; the build definition holds the step, the design, the device and
// the option record (its external parameters) and every input the run
// record keeps for the run, each tool program by content and, for an input
// an earlier step made, the digest of that step's statement; the run
// details name KELT as builder, the run record's run, its times and its
// log. Names are project-relative, installation files under $SDIR, $KDEV or
// $KDEVEPLD, a file in the home directory under "~": no user, host or
// absolute path of the project's place.
//
// Products a result cache restored get a statement of this checkout too,
// built from the inputs the restore confirmed here and the restore's run,
// its internal parameters naming the cache record they came from (store,
// key, when and by which KELT it was made).
#pragma once

#include "flow/StepEndHook.h"
#include "record/ObservedInputs.h"

#include <QJsonObject>

#include <optional>
#include <string>
#include <vector>

namespace kelt::provenance {

inline constexpr const char* kStatementType = "https://in-toto.io/Statement/v1";
inline constexpr const char* kPredicateType = "https://slsa.dev/provenance/v1";
inline constexpr const char* kBuilderId = "urn:kelt:builder";
inline constexpr const char* kStatementSuffix = ".intoto.jsonl";

// "urn:kelt:step:implement:v1".
std::string BuildType(const std::string& step);

// The statement file of a product: "<product>.intoto.jsonl" beside it.
std::string StatementPathOf(const std::string& product);

// The device as the status table holds it.
struct Device {
  std::string family, device, speed, package, part;
};
// The part (device, package and speed in one) and family decide: the
// status table holds the parts only while a step that chose them runs.
bool SameDevice(const Device& a, const Device& b);
Device CurrentDevice();
std::string DeviceText(const Device& device);

// A name as the statement gives it, and back to a path on this machine
// (the installation directories as the environment names them now).
std::string PortableName(const std::string& path, const std::string& project);
// The same for many paths of one project, with its directories resolved once.
std::string PortableName(const std::string& path, flow::Locator& locator);
std::string PathOfName(const std::string& name, const std::string& project);

// A tool program of the run: the name it was called by and its file.
struct ToolProgram {
  std::string name;
  std::string path;
  std::optional<std::string> sha256;
};
// The step's programs: where the run was observed, the files its tools
// ran among its inputs; else (and for a tool not among them) the programs
// of the step's recorded runs (the node's, without a record) as found on
// PATH now.
std::vector<ToolProgram> ToolPrograms(const flow::UpdateNode& node,
                                      const flow::StepFacts& facts,
                                      const std::vector<flow::RunRow>& runs);

// Everything the statement says, built from a good step's end (the device
// given, as the status table held it).
QJsonObject BuildStatement(const flow::StepEnd& end, const Device& device);

// One entry of the subject, the dependencies or the byproducts.
struct Resource {
  std::string name;
  std::string sha256; // empty where the file was looked for and missing
  std::string kind;   // "file", "tool", "log"
  std::string readBy;
  std::string path;          // a tool's file, where PATH does not find it
  std::string statementName; // for a product of an earlier step
  std::string statementSha256;
};

// A statement read back.
struct StatementView {
  std::string step, buildType;
  std::string design, designType;
  Device device;
  std::vector<flow::OptionEntry> options;
  bool observed = false;
  // Where the products were restored from, for products a result cache
  // restored (the time saved is not part of a statement).
  std::optional<flow::RestoredFrom> restored;
  std::vector<Resource> subjects, dependencies, byproducts;
  std::string builderVersion, invocationId, startedOn, finishedOn;
};
// std::nullopt, with why, for JSON that is no KELT statement.
std::optional<StatementView> ViewStatement(const QJsonObject& statement,
                                           std::string& why);

} // namespace kelt::provenance
