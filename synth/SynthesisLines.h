// The texts of a synthesis run, built from the option records alone: the
// contents of synth.ini, the command line of each step, the files each step
// is judged by, and the step batch file. Pure functions, no files touched.
#pragma once

#include "core/Command.h"
#include "synth/SynthesisOptions.h"

#include <string>

namespace kelt {

// synth.ini without its closing CR LF: one entry per line, each followed by
// a single line feed.
std::string SynthIniText(const SynthesisOptionsRecord& options,
                         const SynthesisAdvancedOptionsRecord& advanced,
                         const std::string& technology);

// "snth -vhdl " + design.
Command CompileCommand(const std::string& design);
// The snth option word of a hierarchy choice; empty for Maintain Element.
std::string HierarchyWord(int hierarchy);
// "snth -" + word + " " + design.
Command HierarchyCommand(const std::string& word, const std::string& design);
// "snth -synth " + the flags of the options + " " + entity.
Command SynthCommand(const SynthesisOptionsRecord& options,
                     const SynthesisAdvancedOptionsRecord& advanced,
                     const std::string& entity);
// "schgen " + entity + " -sheet bl".
Command SchematicCommand(const std::string& entity);

// Output files relative to the project directory.
std::string CompiledFile(const std::string& entity);  // synth\E\E.gnl
std::string NetlistFile(const std::string& entity);   // wir\E.1
std::string SchematicFile(const std::string& entity); // sch\E.1

// The step batch file for the command interpreter: the command with its
// output redirected into the step log, then the suite's host error file
// (in any case) appended to the log when there is one.
std::string StepBatchText(const Command& command, const std::string& logName);

} // namespace kelt
