// The words of a statement and its chain.
#include "ProvenanceText.h"

#include <filesystem>
#include <set>

namespace kelt::provenance {
namespace {

// Puts a loaded statement into lines of text and follows its inputs back to the statements of the
// steps that made them. ProvenanceLines starts the list of lines and the set of visited paths;
// Describe writes one statement, then calls itself for each earlier one, two blanks further in.
// The list and the set are shared by the whole recursion. ConfiguredPublicKey stands apart and
// finds the key for a check.
std::string Short(const std::string& sha256) {
  return sha256.empty() ? std::string("missing") : sha256.substr(0, 16);
}

void Describe(const LoadedStatement& s, const std::string& indent,
              std::set<std::string>& seen, std::vector<std::string>& out) {
  const StatementView& v = s.view;
  const std::string product =
      std::filesystem::path(s.product).filename().string();
  out.push_back(indent + product + " was made by the " + v.step + " step of " +
                v.design + " (" + v.designType + ") for " +
                DeviceText(v.device) + ", " + v.startedOn + " to " +
                v.finishedOn);
  const std::string in = indent + "  ";
  out.push_back(
      in + "run " +
      (v.invocationId.empty() ? std::string("not recorded") : v.invocationId) +
      ", KELT " + v.builderVersion + ", " +
      (v.observed ? "inputs as the tools were seen to read them"
                  : "inputs as the step's rule names them"));
  // Only the first signature's keyid is shown, cut to 16 characters.
  out.push_back(in +
                (s.envelope.signatures.empty()
                     ? std::string("not signed")
                     : "signed by key " +
                           s.envelope.signatures.front().keyid.substr(0, 16)));
  for (const Resource& r : v.subjects)
    out.push_back(in + "product " + r.name + " sha256 " + r.sha256);
  if (!v.options.empty()) {
    std::string options;
    for (const flow::OptionEntry& o : v.options)
      options += (options.empty() ? "" : ", ") + o.key + "=" + o.value;
    out.push_back(in + "options " + options);
  }
  for (const Resource& r : v.dependencies)
    if (r.kind == "tool")
      out.push_back(in + "tool program " + r.name + " sha256 " + r.sha256);
  // Held back until the inputs and logs are listed, so the earlier steps follow this statement's
  // own lines. The pointers stay valid because the view is not changed meanwhile.
  std::vector<const Resource*> chained;
  for (const Resource& r : v.dependencies) {
    if (r.kind == "tool")
      continue;
    out.push_back(in + "input " + r.name + " " +
                  (r.sha256.empty() ? std::string("(looked for, missing)")
                                    : "sha256 " + Short(r.sha256)) +
                  (r.readBy.empty() ? std::string() : ", read by " + r.readBy) +
                  (r.statementName.empty()
                       ? std::string()
                       : ", made by the step of " + r.statementName));
    if (!r.statementName.empty())
      chained.push_back(&r);
  }
  for (const Resource& r : v.byproducts)
    out.push_back(in + "log " + r.name + " sha256 " + Short(r.sha256));
  for (const Resource* r : chained) {
    const std::string path = PathOfName(r->statementName, s.project);
    // Two inputs made by one step share a statement, which is described once. The same test ends
    // the recursion if statements refer to each other in a circle.
    if (!seen.insert(path).second)
      continue;
    // An earlier statement that does not load costs one line with its problem; the other branches
    // are still followed.
    const LoadResult earlier = LoadStatement(path);
    if (!earlier.statement) {
      out.push_back(in + earlier.problem);
      continue;
    }
    Describe(*earlier.statement, in, seen, out);
  }
}

} // namespace

std::vector<std::string> ProvenanceLines(const LoadedStatement& statement) {
  std::vector<std::string> out;
  // Holds the starting path already, so a chain leading back to it stops there.
  std::set<std::string> seen{statement.path};
  Describe(statement, "", seen, out);
  return out;
}

std::optional<Key> ConfiguredPublicKey() {
  const std::string privatePath = SigningKeyPath();
  std::string problem;
  if (std::optional<Key> key =
          Key::ReadFile(PublicKeyPathFor(privatePath), false, problem))
    return key;
  std::optional<Key> whole = Key::ReadFile(privatePath, true, problem);
  if (!whole)
    return std::nullopt;
  // Going through the public PEM gives a Key with m_private false, so the private half read above
  // is not handed on.
  return Key::FromPublicPem(whole->PublicPem(), problem);
}

} // namespace kelt::provenance
