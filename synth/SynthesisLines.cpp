// Texts of the synthesis run.
#include "SynthesisLines.h"

#include "core/BatchRun.h"
#include "core/ErrorReporting.h"
#include "core/FileLayer.h"

namespace kelt {
namespace {

// The name's letters as [xX] classes, so the interpreter finds the file in
// any case as DOS would.
std::string AnyCasePattern(const std::string& name) {
  // Turns the option records into the texts of a synthesis run: synth.ini, the command of each
  // step, the output paths, and the batch script that wraps a command. Several choices are
  // expressed by leaving a line or flag out, so an absent entry carries meaning.
  std::string pattern;
  for (char c : name) {
    const std::string lower = LowerCase(std::string(1, c));
    const std::string upper = UpperCase(std::string(1, c));
    // A character without case stays as it is: "v.e" gives [vV].[eE].
    pattern += lower == upper ? std::string(1, c) : "[" + lower + upper + "]";
  }
  return pattern;
}

} // namespace

// CPU_EFFORT_LOW, COLLAPSE_OFF and OPTIMIZE_AREA write no line. The default records therefore give
// just three: technology, cpu_effort high and redundancy_removal on.
std::string SynthIniText(const SynthesisOptionsRecord& options,
                         const SynthesisAdvancedOptionsRecord& advanced,
                         const std::string& technology) {
  std::string text;
  auto line = [&text](const std::string& entry) { text += entry + "\n"; };
  line("technology " + technology);
  if (options.cpuEffort == CPU_EFFORT_MEDIUM) {
    line("cpu_effort medium");
  } else if (options.cpuEffort == CPU_EFFORT_HIGH) {
    line("cpu_effort high");
  }
  if (options.collapsing == COLLAPSE_LOW) {
    line("flatten low");
  } else if (options.collapsing == COLLAPSE_MEDIUM) {
    line("flatten medium");
  } else if (options.collapsing == COLLAPSE_HIGH) {
    line("flatten high");
  }
  // The flag decides, not the number: a delay of 0 is written as well when delayOn is set.
  if (options.delayOn != 0) {
    line("max_delay " + FormatNumber(options.delay));
  }
  if (options.optimization == OPTIMIZE_NONE) {
    line("opt off");
  } else if (options.optimization == OPTIMIZE_SPEED) {
    line("opt speed");
  }
  if (advanced.removeRedundancy != 0) {
    line("redundancy_removal on");
  }
  // The pointers refer into advanced and are used only during this call. An empty text writes no
  // line, so a key never stands without its value.
  const std::pair<const char*, const std::string*> points[] = {
      {"voltage ", &advanced.voltage},
      {"temperature ", &advanced.temperature},
      {"package ", &advanced.package},
      {"process ", &advanced.process}};
  for (const auto& [key, value] : points) {
    if (!value->empty()) {
      line(key + *value);
    }
  }
  return text;
}

Command CompileCommand(const std::string& design) {
  return Command("snth -vhdl ").Arg(design);
}

std::string HierarchyWord(int hierarchy) {
  switch (hierarchy) {
  case HIER_FLATTEN_PRE:
    return "fla_preopt";
  case HIER_FLATTEN_POST:
    return "fla_premap";
  case HIER_DISSOLVE_PRE:
    return "dis_preopt";
  case HIER_DISSOLVE_POST:
    return "dis_premap";
  // HIER_MAINTAIN and any unlisted number give the empty word, on which Synthesize skips the
  // hierarchy step.
  default:
    return {};
  }
}

Command HierarchyCommand(const std::string& word, const std::string& design) {
  return Command("snth -" + word + " ").Arg(design);
}

Command SynthCommand(const SynthesisOptionsRecord& options,
                     const SynthesisAdvancedOptionsRecord& advanced,
                     const std::string& entity) {
  // Each flag brings its own leading blank, so any of them can be left out. The default records
  // with iterations raised to 3 give -iopad -xtech -iterate 3; a count of 1 adds no flag.
  Command command("snth -synth ");
  if (advanced.ignoreTimestamps != 0) {
    command.Fixed(" -f");
  }
  if (options.addIoPads != 0) {
    command.Fixed(" -iopad");
  }
  if (options.packClbs != 0) {
    command.Fixed(" -xtech");
  }
  if (advanced.iterations != 1) {
    command.Fixed(" -iterate " + FormatNumber(advanced.iterations));
  }
  return command.Fixed(" ").Arg(entity);
}

Command SchematicCommand(const std::string& entity) {
  return Command("schgen ").Arg(entity).Fixed(" -sheet bl");
}

std::string CompiledFile(const std::string& entity) {
  return JoinPath(JoinPath("synth", entity), entity + ".gnl");
}

std::string NetlistFile(const std::string& entity) {
  return JoinPath("wir", entity + ".1");
}

std::string SchematicFile(const std::string& entity) {
  return JoinPath("sch", entity + ".1");
}

// The batch ends with the tool's own exit status, not that of the host
// error file test after it, so that a finished step does not read as failed.
std::string StepBatchText(const Command& command, const std::string& logName) {
  // status has to be taken straight after the command, because the loop's test would replace $?.
  // The pattern stays unquoted so that the shell expands it; when no file matches, the shell
  // passes the pattern itself and the -f test drops it.
  return BatchScriptText(Redirected(command, logName)) + "status=$?\n" +
         "for f in " + AnyCasePattern("hostenv.err") +
         "; do if [ -f \"$f\" ]; then cat \"$f\" >> " + ShellQuote(logName) +
         "; fi; done\nexit $status\n";
}

} // namespace kelt
