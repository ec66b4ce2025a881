// Writing and reading statement files.
#include "StatementFile.h"

#include "core/FileLayer.h"
#include "core/Sha256.h"

#include <QJsonDocument>

#include <filesystem>

namespace kelt::provenance {
namespace {

namespace fs = std::filesystem;

// Writes a step's statement beside its product when the step ends and reads it back later. On a
// good end, StatementProduct picks the product, BuildStatement's JSON goes into an envelope,
// signed if a key can be read, and the file is written; on a bad end, statements whose products
// changed are removed. LoadStatement goes the other way, from envelope to JSON to view, and works
// out the project directory that the relative names need. File errors are held in the shared
// DosError state, so each one handled here is cleared before returning.
std::string BaseName(const std::string& path) {
  return fs::path(path).filename().string();
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Whether every product the statement names is still as it says.
bool ProductsUntouched(const LoadedStatement& statement) {
  // A product that is gone or unreadable yields no digest, which is unequal to the recorded one
  // and so counts as touched.
  for (const Resource& r : statement.view.subjects)
    if (FileSha256Hex(PathOfName(r.name, statement.project)) != r.sha256)
      return false;
  return true;
}

// The project the statement's names are relative to: the product's path
// less the name the statement gives it.
std::string ProjectOf(const std::string& product, const StatementView& view) {
  // Made absolute first, since a bare name such as COUNTER.bit would hold no directory to cut out.
  const std::string absolute =
      fs::absolute(product).lexically_normal().string();
  for (const Resource& r : view.subjects) {
    // The slash makes the match start at a whole path component: with the name COUNTER.bit,
    // /w/cnt/COUNTER.bit gives /w/cnt, while /w/cnt/MYCOUNTER.bit does not match.
    const std::string tail = "/" + r.name;
    if (absolute.size() > tail.size() &&
        absolute.compare(absolute.size() - tail.size(), tail.size(), tail) == 0)
      return absolute.substr(0, absolute.size() - tail.size());
  }
  // When no subject's name ends the path, as for a renamed product, its own directory stands in
  // for the project.
  return fs::path(absolute).parent_path().string();
}

} // namespace

std::string StatementFileText(const QJsonObject& statement, const Key* key) {
  Envelope envelope;
  // This one string is both signed and stored, so a reader verifies the same bytes that were
  // signed.
  envelope.payload = CanonicalJson(statement);
  // A key that holds only its public part leaves the envelope unsigned.
  if (key != nullptr && key->HasPrivate()) {
    const std::string sig = key->Sign(Pae(kPayloadType, envelope.payload));
    if (!sig.empty())
      envelope.signatures.push_back({key->Id(), sig});
  }
  return EnvelopeText(envelope);
}

std::string StatementProduct(const flow::StepEnd& end) {
  // Made means recorded among the outputs as existing and with a digest; a main product that the
  // run did not produce is passed over.
  auto made = [&](const std::string& path) {
    for (const flow::FileFacts& f : end.facts.outputs)
      if (f.path == path && f.exists && f.sha256)
        return true;
    return false;
  };
  for (const std::string& main : end.mainProducts)
    if (made(main))
      return main;
  for (const flow::FileFacts& f : end.facts.outputs)
    if (f.exists && f.sha256)
      return f.path;
  return {};
}

std::string WriteStatementAtEnd(const flow::StepEnd& end) {
  // The download makes nothing but a configured board.
  if (end.node.onlyWhenAsked)
    return {};
  if (!end.good) {
    // A statement stays only as long as its products are those it names.
    for (const std::string& main : end.mainProducts) {
      // Each main product is looked at, because the statement sits beside whichever was the first
      // one made in the earlier run.
      const std::string path = StatementPathOf(main);
      if (!IsFile(path))
        continue;
      const LoadResult loaded = LoadStatement(path);
      // A statement that cannot be loaded is left where it is, as its products cannot be compared.
      if (loaded.statement && !ProductsUntouched(*loaded.statement)) {
        KillFile(path);
        if (DosError()) {
          ClearDosError();
          return path + " cannot be removed";
        }
      }
    }
    return {};
  }
  const std::string product = StatementProduct(end);
  if (product.empty())
    return {};
  std::optional<Key> key;
  std::string problem;
  const std::string keyPath = SigningKeyPath();
  // Having no key file is the normal unsigned case and no problem. A key file that cannot be read
  // is reported, yet the statement is still written, without a signature.
  if (IsFile(keyPath)) {
    key = Key::ReadFile(keyPath, true, problem);
    if (!key)
      problem = "the statement of " + BaseName(product) +
                " is not signed: " + problem;
  }
  const std::string path = StatementPathOf(product);
  RewriteFile(path, StatementFileText(BuildStatement(end, CurrentDevice()),
                                      key ? &*key : nullptr));
  if (DosError()) {
    ClearDosError();
    return path + " cannot be written";
  }
  // Text returned here does not mean that the statement is absent: it was written, and the text
  // says why it is unsigned.
  return problem;
}

LoadResult LoadStatement(const std::string& file) {
  LoadResult out;
  std::string path = file;
  std::string product = file;
  const std::string suffix = kStatementSuffix;
  // Either name leads to the same pair: COUNTER.bit gets the suffix added to find the statement,
  // and COUNTER.bit.intoto.jsonl has it cut off to find the product.
  if (file.size() > suffix.size() &&
      file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
    product = file.substr(0, file.size() - suffix.size());
  else
    path = StatementPathOf(file);
  const std::string shown = BaseName(product);
  if (!IsFile(path)) {
    out.status = 2;
    out.problem = "no statement of what made " + shown + " (" + BaseName(path) +
                  " is not there)";
    return out;
  }
  const std::string text = ReadFileBytes(path);
  if (DosError()) {
    ClearDosError();
    out.status = 2;
    out.problem = BaseName(path) + " cannot be read";
    return out;
  }
  ReadEnvelopeResult read = ReadEnvelope(text);
  if (read.problem != ReadProblem::None) {
    // Damage gives status 1, as a failed check does; an envelope of some other kind gives 2, like
    // a missing one.
    out.status = read.problem == ReadProblem::Damaged ? 1 : 2;
    out.problem = BaseName(path) +
                  (read.problem == ReadProblem::Damaged
                       ? " is damaged: "
                       : " is no statement of KELT's: ") +
                  read.why;
    return out;
  }
  QJsonParseError error{};
  const QJsonDocument json = QJsonDocument::fromJson(
      QByteArray::fromStdString(read.envelope->payload), &error);
  if (error.error != QJsonParseError::NoError || !json.isObject()) {
    out.status = 1;
    out.problem = BaseName(path) + " is damaged: its statement is not JSON";
    return out;
  }
  std::string why;
  std::optional<StatementView> view = ViewStatement(json.object(), why);
  if (!view) {
    out.status = 2;
    out.problem = BaseName(path) + " is no statement of KELT's: " + why;
    return out;
  }
  LoadedStatement loaded;
  loaded.path = path;
  loaded.product = product;
  loaded.envelope = std::move(*read.envelope);
  loaded.json = json.object();
  // Must come before the view is moved from on the next line, since it reads the view's subjects.
  loaded.project = ProjectOf(product, *view);
  loaded.view = std::move(*view);
  out.statement = std::move(loaded);
  return out;
}

} // namespace kelt::provenance
