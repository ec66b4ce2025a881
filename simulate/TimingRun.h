// The timing run of the simulation dialog's OK: the vendor's timing data
// must exist and be no older than the design's translation, functional data
// must be recorded, then simprep, runTsim.bat or snl makes the timing
// network.
#pragma once

#include "SimulationPart.h"

#include "core/ToolResult.h"

#include <optional>
#include <string>

namespace kelt {

// What the common preamble of OK found, shared by both runs.
struct SimulationRun {
  std::string project;    // STATUS_PROJECT
  std::string designName; // STATUS_DESIGN_NAME, with its extension
  std::string designType; // STATUS_DESIGN_TYPE
  std::string designPart; // design_part of KELT.INI, upper case
  std::string family;     // family_type of KELT.INI or STATUS_FAMILY
  std::string stem;       // DesignStemCutFromEnd
  std::string baseName;   // DesignBaseName
  bool runNetlister = false;
  bool error = false; // the error flag: the simulator is not started
  // What the run's programs and judged logs came to. It may fail where the
  // error flag stays clear (a VHDL compile whose end the dialog does not
  // judge): the simulator still starts, yet the step has failed.
  StepVerdict verdict;

  // Sets the error flag with the reason the verdict keeps.
  void Fail(const std::string& reason) {
    error = true;
    verdict.Fail(reason);
  }
};

// Reasons both runs give.
inline constexpr const char* kNoPart = "no part type is selected";
inline constexpr const char* kBatchNotWritten =
    "exebat.bat could not be written";

// What the dialog's OK does after a run: Continue goes on to the end of OK
// (ready when no error); CloseNow closes the dialog at once, not ready,
// options not remembered (the user abandoned, or an unexpected error such as
// an unreadable log).
enum class RunNext { Continue, CloseNow };

RunNext RunTimingSimulation(SimulationRun& run, SimulationDialogHost& host);

// Steps both runs share.
// Deletes the file when present; false (DOS error box shown) when it stays.
bool DeleteIfPresent(const std::string& file);
// Judges the log and shows it in Notepad; false when it cannot be read.
bool JudgeAndShowLog(const std::string& log, SimulationRun& run);
// A log that decides the run: missing means the tool did not do its work
// (error flag); unreadable means CloseNow.
RunNext JudgeToolLog(const std::string& log, SimulationRun& run);
// The tool's result and its log, which decides the error flag. The reason
// the verdict keeps is the log's when the log counts errors (it tells more
// than the status), else the tool's end when that failed, else the log's.
RunNext JudgeToolRun(const ToolResult& result, const std::string& log,
                     SimulationRun& run);

enum class Freshness { Proceed, Abandon };

// Last-write stamp of a file split into local date (whole days) and time of
// day (seconds); std::nullopt when the file does not exist.
struct FileStamp {
  long long day = 0;
  long long secondOfDay = 0;
};
std::optional<FileStamp> LastWriteStamp(const std::string& path);

// The translation file of a design: the name up to and with its first "."
// and "qzb", in the project directory (cpu.1 gives cpu.qzb).
std::string TranslationFileName(const std::string& designName);

// Asks when the timing data file (a name in the project directory, such as
// "qdlba.qdl") may be older than the design's translation.
Freshness CheckTimingFreshness(const std::string& timingFile,
                               const std::string& projectDirectory,
                               const std::string& designName);

// The message for a missing timing data file.
std::string TimingDataNotFoundText(const std::string& designName,
                                   const std::string& timingFile);

} // namespace kelt
