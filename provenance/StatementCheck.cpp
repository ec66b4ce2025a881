// The check, in the order a difference is named.
#include "StatementCheck.h"

#include "core/LauncherPath.h"
#include "core/Sha256.h"
#include "flow/StepOptions.h"

#include <filesystem>

namespace kelt::provenance {
namespace {

// Holds a loaded statement against the machine as it stands and returns at the first mismatch, so
// each stage runs only when those before it passed. The signature leads because the later stages
// take their expected values from the statement itself. Portable names become local paths through
// PathOfName, and files are compared by a fresh SHA-256 with the recorded one. The closing message
// counts what was compared.
std::string BaseName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// An error while looking, such as a directory that may not be searched, gives false instead of
// throwing, so the caller reports the file as missing.
bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

CheckResult Differs(std::string message) {
  return {1, std::move(message)};
}

} // namespace

CheckResult CheckStatement(const LoadedStatement& statement,
                           const CheckContext& context, const Key* key,
                           bool keyNamed) {
  const StatementView& view = statement.view;
  const std::string made = BaseName(statement.product);
  const std::string since = " since " + made + " was made";
  // Stays empty for an unsigned statement, so the final message then says nothing of a signature.
  std::string signedBy;
  const auto& signatures = statement.envelope.signatures;
  if (signatures.empty()) {
    // Without a key named by the user, an unsigned statement goes on to the other checks.
    if (keyNamed)
      return Differs("the statement of " + made + " is not signed");
  } else if (key == nullptr) {
    // Status 2, not 1: nothing was found to differ, but the check stops here before any file is
    // looked at.
    return {2, "the statement of " + made + " is signed (key " +
                   signatures.front().keyid.substr(0, 16) +
                   "), and no public key is set up to check it: give --key "
                   "PUB"};
  } else {
    // The signature covers the payload type and the payload as stored in the envelope. Verifying
    // JSON written out again could fail over mere formatting.
    const std::string pae =
        Pae(statement.envelope.payloadType, statement.envelope.payload);
    bool good = false;
    // One signature that verifies is enough, whichever place it has in the list.
    for (const Signature& s : signatures)
      good = good || key->Verify(pae, s.sig);
    if (!good)
      return Differs("signature does not verify (key " +
                     key->Id().substr(0, 16) + ")");
    signedBy = ", signed by key " + key->Id().substr(0, 16);
  }
  for (const Resource& r : view.subjects) {
    const std::string path = PathOfName(r.name, statement.project);
    if (!Exists(path))
      return Differs(r.name + " is missing");
    const std::optional<std::string> now = FileSha256Hex(path);
    // A file that cannot be hashed gives an empty optional, which is unequal to any string, so it
    // counts as a difference.
    if (now != r.sha256)
      return Differs(BaseName(r.name) +
                     " does not match its statement (sha256 " +
                     now.value_or("unreadable") + ", the statement says " +
                     r.sha256 + ")");
  }
  if (!SameDevice(context.device, view.device))
    return Differs("the device changed" + since + " (" +
                   DeviceText(view.device) + " → " +
                   DeviceText(context.device) + ")");
  // A context without an options function skips this comparison; an empty change text means the
  // options agree.
  if (context.options) {
    const std::string change =
        flow::OptionChange(view.options, context.options(view.step));
    if (!change.empty())
      return Differs(change + since);
  }
  int inputs = 0, tools = 0;
  // Tools get a pass of their own before the inputs, so a changed tool is named first even when
  // the statement lists a changed input ahead of it.
  for (const Resource& r : view.dependencies) {
    if (r.kind != "tool")
      continue;
    ++tools;
    // A tool recorded without a path is looked up on PATH as it is now, so another program found
    // there under that name shows up by its digest.
    const std::string path = r.path.empty()
                                 ? FindOnPath(r.name)
                                 : PathOfName(r.path, statement.project);
    if (path.empty() || !Exists(path))
      return Differs("the tool program " + r.name + " is not found" +
                     (r.path.empty() ? " on PATH" : " at " + r.path));
    const std::optional<std::string> now = FileSha256Hex(path);
    if (now != r.sha256)
      return Differs("the tool program " + r.name + " changed" + since +
                     " (sha256 " + now.value_or("unreadable") + ")");
  }
  for (const Resource& r : view.dependencies) {
    if (r.kind == "tool")
      continue;
    ++inputs;
    const std::string path = PathOfName(r.name, statement.project);
    const bool there = std::filesystem::is_regular_file(path);
    // An empty digest records that the file was looked for and missing. Its absence is then the
    // match, and it still counts as an input in the final message.
    if (r.sha256.empty()) {
      if (there)
        return Differs(r.name + " appeared" + since);
      continue;
    }
    if (!there)
      return Differs(r.name + " is missing" + since);
    const std::optional<std::string> now = FileSha256Hex(path);
    if (now != r.sha256)
      return Differs(r.name + " changed" + since + " (sha256 " +
                     now.value_or("unreadable") + ")");
  }
  return {0, made + " matches its statement: " + std::to_string(inputs) +
                 (inputs == 1 ? " input, " : " inputs, ") +
                 std::to_string(tools) +
                 (tools == 1 ? " tool program" : " tool programs") +
                 " as they are now" + signedBy};
}

} // namespace kelt::provenance
