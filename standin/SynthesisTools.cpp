// The synthesis tools' stand-in behaviours.
#include "SynthesisTools.h"

#include "InputFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelt::standin {
namespace {

namespace fs = std::filesystem;

// Taking each character as unsigned char keeps bytes above 0x7F from reaching std::tolower as
// negative values, which would be undefined.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  return text;
}

// Looks the name up through AnyCase; the error_code overload makes a failed lookup count as absent
// instead of throwing.
bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(AnyCase(path), ec);
}

void Print(const std::string& line) {
  std::fputs((line + "\r\n").c_str(), stdout);
}

// Creates the parent directories first, so "synth/E/E.gnl" can be written into an empty working
// directory. An error there is not reported by itself: it shows up as a stream that did not open
// and a false result.
bool Write(const fs::path& path, const std::vector<std::string>& lines) {
  const fs::path target = AnyCase(path);
  std::error_code ec;
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), ec);
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) {
    out << line << "\r\n";
  }
  return static_cast<bool>(out);
}

// A run fails as a whole through run.fail, which main also sets when a READ file is unreadable, or
// through any FAIL value but "0". Otherwise FAIL_ON picks single steps: "vhdl,synth" fails those
// two and lets fla_preopt pass. Items must match exactly, since spaces around the commas are not
// trimmed.
bool FailsOn(const SynthesisToolRun& run, const std::string& word) {
  const std::string fail = run.setting("FAIL");
  if (run.fail || (!fail.empty() && fail != "0")) {
    return true;
  }
  std::stringstream words(run.setting("FAIL_ON"));
  std::string item;
  while (std::getline(words, item, ',')) {
    if (item == word) {
      return true;
    }
  }
  return false;
}

// The design's source: its VHDL file, or for an ABEL design, which goes
// through the same synthesis commands, its ABEL file.
std::string SourceOf(const std::string& design) {
  // The ABEL file is chosen only when there is no VHDL file. With neither present the .vhd name is
  // returned, and Compile then fails on it.
  if (!Exists(design + ".vhd") && Exists(design + ".abl")) {
    return design + ".abl";
  }
  return design + ".vhd";
}

// The entity (VHDL) or module (ABEL) the design's source declares.
std::string EntityOf(const SynthesisToolRun& run, const std::string& design) {
  const std::string given = run.setting("ENTITY");
  if (!given.empty()) {
    return given;
  }
  // Takes the word after the first "entity" or "module", in any case: "ENTITY Counter IS" gives
  // Counter, spelled as in the source. A source that cannot be opened or declares neither yields
  // the design's own name.
  std::ifstream in(AnyCase(SourceOf(design)), std::ios::binary);
  std::string word;
  std::string previous;
  while (in >> word) {
    const std::string keyword = Lower(previous);
    if ((keyword == "entity" || keyword == "module") && !word.empty()) {
      return word;
    }
    previous = word;
  }
  return design;
}

// The one place that fixes where the compiled entity lies: Compile creates this file, Hierarchy
// appends to it and Synth requires it.
fs::path Compiled(const std::string& entity) {
  return fs::path("synth") / entity / (entity + ".gnl");
}

int Fail(const std::string& message) {
  Print(message);
  return 1;
}

// An input that is there but cannot be read fails the run, named.
bool Unreadable(const InputFiles& inputs) {
  if (inputs.Failed())
    ReportUnreadable("snth", inputs);
  return inputs.Failed();
}

int Compile(const SynthesisToolRun& run, InputFiles& inputs,
            const std::string& design) {
  const std::string entity = EntityOf(run, design);
  const std::string source = SourceOf(design);
  inputs.IfPresent(source);
  Print("snth: compiling " + source);
  // The order matters: Unreadable comes last, so its message appears only when the step was not
  // told to fail and the source exists.
  if (FailsOn(run, "vhdl") || !Exists(source) || Unreadable(inputs)) {
    Write(design + ".lis", {"snth listing of " + source,
                            "error: entity " + entity + " not compiled"});
    return Fail("snth: 1 error(s)");
  }
  Write(design + ".lis", {"snth listing of " + source, "0 error(s)"});
  Write(Compiled(entity), {"gnl " + entity});
  Write(fs::path("synth") / entity / (entity + ".pdf"),
        {"-- pin to pin delays of " + entity});
  return 0;
}

int Hierarchy(const SynthesisToolRun& run, InputFiles& inputs,
              const std::string& word, const std::string& design) {
  const std::string entity = EntityOf(run, design);
  // Resolved once, so that the removal on failure and the append on success act on the same file.
  const fs::path compiled = AnyCase(Compiled(entity));
  inputs.IfPresent(compiled);
  if (FailsOn(run, word) || !Exists(compiled) || Unreadable(inputs)) {
    // The library entry is rewritten in place: an aborted run leaves none.
    std::error_code ec;
    fs::remove(compiled, ec);
    Write("synth.log", {"snth -" + word + ": error in " + entity});
    return Fail("snth: " + word + " failed");
  }
  // Appending keeps a trace of the steps: after fla_preopt and fla_premap the file holds its "gnl"
  // line followed by those two words.
  std::ofstream(compiled, std::ios::binary | std::ios::app) << word << "\r\n";
  Write("synth.log", {"snth -" + word + ": " + entity + " done"});
  return 0;
}

// Unlike Compile and Hierarchy, this takes the name as the entity itself: if cnt.vhd declares
// Counter, the argument has to be Counter for the compiled file to be found.
int Synth(const SynthesisToolRun& run, InputFiles& inputs,
          const std::string& entity) {
  std::string flags;
  for (const std::string& arg : run.args) {
    flags += " " + arg;
  }
  inputs.IfPresent(Compiled(entity));
  if (FailsOn(run, "synth") || !Exists(Compiled(entity)) ||
      Unreadable(inputs)) {
    Write("synth.err", {"snth:" + flags, "error: " + entity + " not mapped"});
    return Fail("snth: synthesis failed");
  }
  Write(fs::path("wir") / (entity + ".1"), {"netlist " + entity, flags});
  // Any non-empty value suppresses the report, "0" included.
  if (run.setting("NO_REPORT").empty()) {
    Write(entity + ".rpt", {"synthesis report of " + entity, flags});
  }
  return 0;
}

// Once the library is gone, the hierarchy and synth steps fail until a -vhdl run compiles the
// entity again.
int Cleanup() {
  std::error_code ec;
  fs::remove_all(AnyCase("synth"), ec);
  Print("snth: working library cleared");
  return 0;
}

// The first argument selects the step and the last names the design or entity; those between only
// end up in the flags Synth records. Cleanup is handled before the name check because it needs no
// name, and it does not read synth.ini.
int Snth(const SynthesisToolRun& run) {
  const std::vector<std::string>& args = run.args;
  if (args.empty() || args.front().size() < 2 || args.front()[0] != '-') {
    return Fail("snth: no option given");
  }
  const std::string word = args.front().substr(1);
  if (word == "cleanup") {
    return FailsOn(run, word) ? Fail("snth: cleanup failed") : Cleanup();
  }
  const std::string name = args.back();
  if (args.size() < 2 || name.empty() || name[0] == '-') {
    return Fail("snth: no design given");
  }
  // Every step of the synthesis reads the options KELT wrote for it.
  InputFiles inputs;
  // Only recorded here: an unreadable synth.ini fails the run later, when the chosen step calls
  // Unreadable on the same inputs.
  inputs.IfPresent("synth.ini");
  if (word == "vhdl") {
    return Compile(run, inputs, name);
  }
  if (word == "synth") {
    return Synth(run, inputs, name);
  }
  if (word == "fla_preopt" || word == "fla_premap" || word == "dis_preopt" ||
      word == "dis_premap") {
    return Hierarchy(run, inputs, word, name);
  }
  return Fail("snth: unknown option -" + word);
}

// schgen ENTITY -sheet bl: draws the synthesised netlist.
int Schgen(const SynthesisToolRun& run) {
  const std::string entity = run.args.empty() ? "" : run.args.front();
  // This is the netlist Synth writes, so schgen succeeds only after a synthesis of the same
  // entity.
  const fs::path netlist = fs::path("wir") / (entity + ".1");
  InputFiles inputs;
  if (!entity.empty())
    inputs.IfPresent(netlist);
  if (inputs.Failed())
    ReportUnreadable("schgen", inputs);
  if (entity.empty() || FailsOn(run, "schgen") || !Exists(netlist) ||
      inputs.Failed()) {
    return Fail("schgen: no schematic for " + entity);
  }
  Write(fs::path("sch") / (entity + ".1"), {"schematic " + entity});
  Print("schgen: " + entity + " done");
  return 0;
}

} // namespace

std::optional<int> RunSynthesisTool(const std::string& tool,
                                    const SynthesisToolRun& run) {
  std::optional<int> code;
  if (tool == "snth") {
    code = Snth(run);
  } else if (tool == "schgen") {
    code = Schgen(run);
  } else {
    return std::nullopt;
  }
  // Written after the tool has run, whether it succeeded or failed, and without changing its exit
  // code.
  const std::string hostError = run.setting("HOSTENV");
  if (!hostError.empty()) {
    Write("hostenv.err", {hostError});
  }
  return code;
}

} // namespace kelt::standin
