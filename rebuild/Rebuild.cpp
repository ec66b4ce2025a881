// The scratch copy, the step's run in it and the comparison of products.
#include "Rebuild.h"

#include "explore/ExploreCopy.h"

#include "core/BatchRun.h"
#include "core/Command.h"
#include "core/FileLayer.h"
#include "core/LauncherPort.h"
#include "core/TextLines.h"
#include "core/WaitState.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace kelt::flow {
namespace {

namespace fs = std::filesystem;

// Runs one step again in a scratch copy of the project and compares its products byte by byte with
// those in the project. RebuildStep takes the facts of the last good run, makes the scratch
// directory and hands over to RebuildIn, which copies the inputs without the products, starts kelt
// through a script, waits, and compares. The scratch directory is removed whether the rebuild
// succeeded or failed, and the answer goes into the run record unless the program is ending. Only
// the steps listed here can be rebuilt.
constexpr const char* kRebuildSteps[] = {"funcsim", "synth", "implement",
                                         "timesim"};
// Beside the copy in the scratch directory, never among its products.
constexpr const char* kScriptName = "rebuild.bat";
constexpr const char* kLogName = "rebuild.log";

// The path relative to the project, or empty for one outside it.
std::string InProject(const std::string& project, const std::string& path) {
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(project, ec);
  // Both paths are resolved through symbolic links before comparing, so a project reached by a
  // link still contains its own files. A relative path is taken from the project, not from the
  // current directory.
  const fs::path full = fs::weakly_canonical(
      fs::path(path).is_absolute() ? fs::path(path) : base / path, ec);
  const fs::path relative = full.lexically_relative(base);
  // Looks at the first component only: ../lib/a.v is outside, while a file named ..a.v is inside.
  if (ec || relative.empty() || *relative.begin() == "..")
    return {};
  return relative.generic_string();
}

// The step's products, by their upper-cased relative name, as named in a
// project or copy.
std::map<std::string, std::string> Products(const UpdateNode& node,
                                            const DesignFiles& design) {
  // Upper-cased keys let a project and its copy match when a tool spells a name in another case.
  // If two names differ in case only, the first one found is kept.
  NameResolver names;
  std::map<std::string, std::string> products;
  for (const FileSet set : node.outputs)
    for (const std::string& path : FilesOf(set, design, names))
      if (std::string relative = InProject(design.projectDirectory, path);
          !relative.empty())
        products.emplace(UpperCase(relative), relative);
  return products;
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// What the run in the copy said last ("implement failed: ..."), from its
// log of kelt: lines.
std::string LastSaid(const std::string& log) {
  const std::string text = ReadFileBytes(log);
  // A log that cannot be read counts as one that says nothing; the caller then words the failure
  // from the way the process ended.
  ClearDosError();
  std::string last;
  // Later lines overwrite earlier ones, and the six characters of the prefix are cut: "kelt:
  // implement failed" gives "implement failed".
  for (const TextLine& line : SplitLines(text, LineRule{false, false}))
    if (line.text.rfind("kelt: ", 0) == 0)
      last = std::string(line.text.substr(6));
  return last;
}

// A new directory of the system's temporary directory; empty when none
// could be made (`why` says why).
std::string ScratchDirectory(std::string& why) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    why = "no temporary directory: " + ec.message();
    return {};
  }
  // mkdtemp replaces the six X characters in this very buffer, so the string must be writable and
  // afterwards holds the real name. It also creates the directory, so two rebuilds at once cannot
  // share one.
  std::string pattern = (base / "kelt-rebuild-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    why = "cannot make a directory in " + base.string();
    return {};
  }
  return pattern;
}

Reproducibility Failed(std::string why) {
  Reproducibility r;
  r.result = Reproducibility::Result::Failed;
  r.failure = std::move(why);
  return r;
}

// The rebuild up to its answer, in the scratch directory given.
Reproducibility RebuildIn(const RebuildRequest& request,
                          const std::optional<StepFacts>& facts,
                          const std::string& scratch) {
  // The node is used without a test, so the request must carry one, such as a non-null result of
  // RebuildNode.
  const UpdateNode& node = *request.node;
  const DesignFiles& design = request.design;
  const std::map<std::string, std::string> made = Products(node, design);
  // One product present is enough to go on; others that the project lacks are sorted out in the
  // comparison. With none, the tools would run for nothing.
  const bool anyMade =
      std::any_of(made.begin(), made.end(), [&](const auto& product) {
        return IsFile(JoinPath(design.projectDirectory, product.second));
      });
  if (!anyMade)
    return Failed("the project holds no product of " + std::string(node.title) +
                  " for " + design.designName + " to compare with");

  // The copy under the project's own name: a tool that writes it into a
  // product writes the same there.
  std::string name =
      fs::path(design.projectDirectory).lexically_normal().filename().string();
  // A directory given with a trailing slash has an empty last component: /w/cnt/ gives nothing at
  // first, and then cnt by way of its parent. For the root directory both are empty, and the copy
  // is called project.
  if (name.empty())
    name = fs::path(design.projectDirectory)
               .lexically_normal()
               .parent_path()
               .filename()
               .string();
  const std::string copy = JoinPath(scratch, name.empty() ? "project" : name);
  CopyCounts counts;
  if (std::string problem =
          MakeProjectCopy(design.projectDirectory,
                          RebuildFiles(node, design, facts), copy, counts);
      !problem.empty())
    return Failed("the copy could not be made: " + problem);

  const std::string script = JoinPath(scratch, kScriptName);
  const std::string log = JoinPath(scratch, kLogName);
  // exec puts kelt in the shell's place, so the process waited for is kelt itself and its exit
  // status or signal arrives directly. Input from /dev/null keeps it from waiting for an answer,
  // and the quoting lets paths hold spaces.
  const std::string text =
      "#!/bin/sh\n"
      "# The step run again in a copy of the project, for comparing: its\n"
      "# tools run, whatever a result cache holds.\n"
      "exec " +
      ShellQuote(request.keltProgram) + " --run " + node.name +
      " --no-cache --project " + ShellQuote(copy) + " --design " +
      ShellQuote(design.designName) + " < /dev/null > " + ShellQuote(log) +
      " 2>&1\n";
  RewriteFile(script, text);
  if (DosError()) {
    const std::string why = "cannot write " + script + ": " + LastErrorText();
    ClearDosError();
    return Failed(why);
  }
  const StartResult started =
      Launcher().Start(Command().Arg(script), WindowStyle::Minimized);
  if (!started.started)
    return Failed("kelt --run " + std::string(node.name) +
                  " could not start: " + started.error);
  const ToolResult end = Launcher().WaitForExit(started.pid);
  // Tested before the exit status, so that a rebuild the user stopped is not reported as a failure
  // of the step.
  if (end.ending == ToolResult::Ending::Abandoned || ProgramEnding())
    return Failed("the rebuild was stopped");
  if (end.ending != ToolResult::Ending::Exited || end.exitStatus != 0) {
    // The run's own last message is preferred, since it names the cause; the signal or plain
    // failure text is used only when the log has none.
    std::string said = LastSaid(log);
    if (said.empty())
      said = end.ending == ToolResult::Ending::Signalled
                 ? "kelt --run " + std::string(node.name) +
                       " ended on signal " + std::to_string(end.signal)
                 : "kelt --run " + std::string(node.name) + " did not succeed";
    return Failed(said);
  }

  // The same design with just its directory changed, so products in the copy get relative names
  // that can be matched with the project's.
  DesignFiles copied = design;
  copied.projectDirectory = copy;
  std::map<std::string, std::string> rebuilt = Products(node, copied);
  // Joins both lists by key, so a product named on one side only is still compared. For example,
  // counter.bit in the project and COUNTER.bit in the copy share one entry and are read as the
  // same product.
  std::map<std::string, std::pair<std::string, std::string>> both;
  for (const auto& [key, relative] : made)
    both[key].first = relative;
  for (const auto& [key, relative] : rebuilt)
    both[key].second = relative;
  Reproducibility r;
  r.result = Reproducibility::Result::Reproducible;
  for (const auto& [key, names] : both) {
    // An empty name must stay an empty path: joined to the directory it would no longer show that
    // this side has no such product.
    const std::string original =
        names.first.empty() ? std::string()
                            : JoinPath(design.projectDirectory, names.first);
    const std::string again =
        names.second.empty() ? std::string() : JoinPath(copy, names.second);
    if (std::optional<ProductDifference> d = CompareProduct(
            names.first.empty() ? names.second : names.first, original, again))
      r.differences.push_back(std::move(*d));
  }
  if (!r.differences.empty())
    r.result = Reproducibility::Result::NotReproducible;
  return r;
}

} // namespace

// Gives nullptr both for a step outside the list and for one that the graph does not hold. The
// result points into the update graph, so the caller must not free it.
const UpdateNode* RebuildNode(const std::string& step) {
  if (std::find(std::begin(kRebuildSteps), std::end(kRebuildSteps), step) ==
      std::end(kRebuildSteps))
    return nullptr;
  for (const UpdateNode& node : UpdateGraph())
    if (step == node.name)
      return &node;
  return nullptr;
}

std::optional<ProductDifference> CompareProduct(const std::string& relative,
                                                const std::string& original,
                                                const std::string& rebuilt) {
  // An empty path counts as no file. A product absent on both sides is no difference; one only in
  // the project is Missing, and one only in the rebuild is Extra.
  const bool had = !original.empty() && IsFile(original);
  const bool has = !rebuilt.empty() && IsFile(rebuilt);
  if (!had && !has)
    return std::nullopt;
  if (!has)
    return ProductDifference{relative, ProductDifference::Kind::Missing, 0};
  if (!had)
    return ProductDifference{relative, ProductDifference::Kind::Extra, 0};
  std::ifstream a(original, std::ios::binary);
  std::ifstream b(rebuilt, std::ios::binary);
  // Blocks of 65536 bytes keep memory use the same however large the products are.
  std::vector<char> left(1 << 16);
  std::vector<char> right(1 << 16);
  std::int64_t offset = 0;
  while (true) {
    a.read(left.data(), static_cast<std::streamsize>(left.size()));
    b.read(right.data(), static_cast<std::streamsize>(right.size()));
    const std::size_t n = static_cast<std::size_t>(a.gcount());
    const std::size_t m = static_cast<std::size_t>(b.gcount());
    // Only the bytes that both reads delivered may be compared, as the rest of a buffer can hold
    // data from the block before.
    const std::size_t common = std::min(n, m);
    const auto [at, ignored] =
        std::mismatch(left.begin(), left.begin() + common, right.begin());
    // Counted within the block, so the offset of the blocks before is added: a difference at byte
    // 3 of the second block is reported as 65536 + 3 = 65539. For files of 100 and 120 bytes that
    // agree as far as the shorter goes, it is 100.
    const std::size_t same = static_cast<std::size_t>(at - left.begin());
    // One file ending before the other differs where it ends.
    if (same < common || n != m)
      return ProductDifference{relative, ProductDifference::Kind::Differs,
                               offset + static_cast<std::int64_t>(same)};
    // Reached only when both reads gave the same number of bytes and all agreed, so zero means
    // both files ended together. Two empty files end here on the first pass.
    if (n == 0)
      return std::nullopt;
    offset += static_cast<std::int64_t>(n);
  }
}

std::vector<std::string> RebuildFiles(const UpdateNode& node,
                                      const DesignFiles& design,
                                      const std::optional<StepFacts>& facts) {
  const std::string& project = design.projectDirectory;
  // Starts from the general list for project copies, then adds the step's declared inputs and
  // those its last good run was recorded as using, which may include files the declaration does
  // not name.
  std::vector<std::string> files = FilesToCopy(project);
  auto add = [&](const std::string& path) {
    // Paths outside the project are left out of the copy, and so are inputs that do not exist now,
    // even if the recorded run had them.
    const std::string relative = InProject(project, path);
    // Nothing of an exploration, which is no input of the project's steps.
    if (!relative.empty() &&
        relative.rfind(kExploreDirectory + std::string("/"), 0) != 0 &&
        IsFile(JoinPath(project, relative)))
      files.push_back(relative);
  };
  NameResolver names;
  for (const FileSet set : node.inputs)
    for (const std::string& path : FilesOf(set, design, names))
      add(path);
  if (facts)
    for (const FileFacts& input : facts->inputs)
      if (input.exists)
        add(input.path);
  // The step must make its products itself: none is in the copy before.
  const std::map<std::string, std::string> products = Products(node, design);
  // The same file can come from several of the sources above. unique drops only neighbours that
  // are equal, so the sort has to come first.
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  // Compared by upper-cased name, as the keys of Products are. A product that is also listed as an
  // input is dropped too; otherwise an old copy could pass for a rebuilt one.
  files.erase(std::remove_if(files.begin(), files.end(),
                             [&](const std::string& f) {
                               return products.count(UpperCase(f)) > 0;
                             }),
              files.end());
  return files;
}

Reproducibility RebuildStep(const RebuildRequest& request, RunRecord* record) {
  const UpdateNode& node = *request.node;
  const DesignFiles& design = request.design;
  std::optional<StepFacts> facts;
  // Without a record, or with one that keeps no facts, the rebuild goes ahead on the declared
  // inputs alone. Only a record that keeps facts but has no good run of this step ends it here.
  if (record != nullptr && record->KeepsFacts()) {
    facts = record->GoodFacts(design.designName, node.name);
    if (!facts) {
      Reproducibility r = Failed("the run record holds no good run of " +
                                 std::string(node.title) + " for " +
                                 design.designName + " to rebuild");
      // This early answer gets its time but is not kept in the record.
      r.checkedNs = NowNs();
      return r;
    }
  }
  std::string why;
  const std::string scratch = ScratchDirectory(why);
  Reproducibility r =
      scratch.empty() ? Failed(why) : RebuildIn(request, facts, scratch);
  // RebuildIn has finished comparing by now and its answer holds no open file, so the copy can go.
  // Any error from the removal is cleared, so that it neither changes the answer nor shows up in a
  // later DosError test.
  if (!scratch.empty()) {
    RemoveTree(scratch);
    ClearDosError();
  }
  // Ties the answer to the run whose inputs were used; 0 stands for no recorded run.
  r.runStartedNs = facts ? facts->startedNs : 0;
  r.checkedNs = NowNs();
  // A stopped rebuild says nothing about the products: an earlier answer
  // stands.
  if (record != nullptr && !ProgramEnding())
    (void)record->KeepRebuild(design.designName, node.name, r);
  return r;
}

} // namespace kelt::flow
