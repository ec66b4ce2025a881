// Timing run: timing-data checks, the functional precondition and the three
// ways the timing network is made.
#include "TimingRun.h"

#include "core/BatchRun.h"

#include "SimulationSteps.h"
#include "core/Environment.h"
#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/Launcher.h"
#include "core/LogProblems.h"
#include "core/StepRestoreHook.h"
#include "core/ToolWatch.h"
#include "core/UserPort.h"
#include "project/ProjectIni.h"
#include "project/ProjectStatus.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace kelt {
namespace {

// Makes the timing network for one OK of the simulation dialog and records the outcome in the
// SimulationRun handed from step to step. RunTimingSimulation picks the family's path; the QF1700
// and FPGA paths first require the timing data file and ask the user when it looks older than the
// translation. Where a log decides the run, the old one is deleted before the tool starts, and
// JudgeToolRun or JudgeAndShowLog then sets the error flag and the verdict. A step returns
// Continue to let OK finish, even after a failure, or CloseNow to end the dialog at once.
constexpr const char* kStaleTitle = "Timing Data Not Up To Date";
constexpr const char* kTimingTitle = "Timing Simulation";
constexpr const char* kStaleAbandoned =
    "the timing data may not be up to date, and the answer was not to go on "
    "with them";
constexpr const char* kProceedQuestion =
    "\n\n Do you wish to proceed with the current timing information?";

void FailureBox(const std::string& text, const std::string& title) {
  User().Beep();
  ShowBox(text, Icon::Stop, Buttons::Ok, title);
}

bool AskYes(const std::string& text, const std::string& title) {
  return ShowBox(text, Icon::Question, Buttons::YesNo, title) == Answer::Yes;
}

// The design name up to its first "." (with it when withDot).
std::string NameToDot(const std::string& designName, bool withDot) {
  const std::size_t dot = designName.find('.');
  if (dot == std::string::npos) {
    return designName;
  }
  // The second argument of substr is a length, so dot + 1 keeps the dot: in cpu.1 the dot is at
  // index 3, which gives "cpu." or "cpu".
  return designName.substr(0, withDot ? dot + 1 : dot);
}

// Stops the run with the not-found message when the file is missing.
bool TimingDataPresent(SimulationRun& run, const std::string& timingFile) {
  if (Exist(JoinPath(run.project, timingFile))) {
    return true;
  }
  FailureBox(TimingDataNotFoundText(run.designName, timingFile),
             "Timing Data Not Found");
  run.Fail("the timing data " + timingFile + " are not in the project " +
           run.project + " (the implementation makes them)");
  return false;
}

// Whether the timing network was restored from the result cache instead of
// made: asked just before its tools start, once their old report is gone.
bool TimingDataRestored() {
  return RestoredInsteadOfRun("timesim").has_value();
}

std::string Funcsim() {
  return ReadIni(kSettingsSection, "FUNCSIM", "", 100, ProjectIniPath());
}

RunNext RunEpld1700(SimulationRun& run, SimulationDialogHost& host) {
  if (!TimingDataPresent(run, "sptime.qdl")) {
    return RunNext::Continue;
  }
  if (CheckTimingFreshness("sptime.qdl", run.project, run.designName) ==
      Freshness::Abandon) {
    run.verdict.Fail(kStaleAbandoned);
    return RunNext::CloseNow;
  }
  if (!EnsurePartSelected(host)) {
    run.Fail(kNoPart);
    return RunNext::Continue;
  }
  const std::string part = ProjectStatus(STATUS_PART, IniDesignPart());
  User().SetBusy(true);
  // A restored report is shown as a made one is.
  if (!TimingDataRestored())
    run.verdict.Take(ToolLaunch({.command = Command("simprep -f VET6 -r -p ")
                                                .Arg(part)
                                                .Fixed(" ")
                                                .Arg(run.baseName),
                                 .style = WindowStyle::Maximized,
                                 .observe = true}));
  const std::string report = JoinPath(run.project, "simprep.out");
  if (Exist(report)) {
    ShowLogInNotepad(report);
  }
  return RunNext::Continue;
}

RunNext RunEpld1810(SimulationRun& run) {
  User().SetBusy(true);
  if (!DeleteIfPresent("snl.log")) {
    return RunNext::CloseNow;
  }
  if (TimingDataRestored())
    return JudgeToolLog("snl.log", run);
  const std::optional<ToolResult> snl = RunThroughBatch(
      Redirected(Command("snl -d ").Arg(run.designName), "snl.log"),
      WindowStyle::Minimized);
  if (!snl) {
    run.Fail(kBatchNotWritten);
    return RunNext::Continue;
  }
  return JudgeToolRun(*snl, "snl.log", run);
}

RunNext RunFpga(SimulationRun& run, SimulationDialogHost& host) {
  if (!TimingDataPresent(run, "qdlba.qdl")) {
    return RunNext::Continue;
  }
  if (CheckTimingFreshness("qdlba.qdl", run.project, run.designName) ==
      Freshness::Abandon) {
    run.verdict.Fail(kStaleAbandoned);
    return RunNext::CloseNow;
  }
  const std::string& design = run.designName;
  const std::string tnl = "TNL:" + run.stem;
  const std::string snl = "SNL:" + run.stem;
  std::string funcsim = Funcsim();
  if (funcsim != tnl && funcsim != snl &&
      !SimulationStepsFor(run.designType).functional) {
    // A design type without a functional simulation (VHDL) has no data to
    // ask about: the timing batch makes its network from the
    // implementation's.
    WriteIni(kSettingsSection, "FUNCSIM", snl, ProjectIniPath());
  } else if (funcsim != tnl && funcsim != snl) {
    const std::string question =
        "A functional simulation network has not been created. If the design " +
        design +
        " contains KMODS, RAM, ROM, ABELIX, or other non-schematic based "
        "components, functional simulation data files must be created before "
        "performing timing simulation. \n\nDoes " +
        design +
        " contain KMODS, RAM, ROM, ABELIX, or other non-schematic based "
        "components?";
    if (AskYes(question, kTimingTitle)) {
      FailureBox("Use the Functional Simulation button to create the necessary "
                 "simulation data for " +
                     design + " and then reselect Timing Simulation.",
                 kTimingTitle);
      run.verdict.Fail("the design " + design +
                       " needs its functional simulation data first");
      return RunNext::CloseNow;
    }
    WriteIni(kSettingsSection, "FUNCSIM", snl, ProjectIniPath());
  }

  funcsim = Funcsim();
  if (funcsim == tnl) {
    if (!EnsurePartSelected(host)) {
      run.Fail(kNoPart);
      return RunNext::Continue;
    }
    const std::string part = ProjectStatus(STATUS_PART, IniDesignPart());
    const std::string report = JoinPath(run.project, "simprep.out");
    // An old report must not speak for a run that did not happen.
    if (!DeleteIfPresent(report)) {
      run.verdict.Fail(report + " could not be deleted");
      return RunNext::CloseNow;
    }
    User().SetBusy(true);
    if (TimingDataRestored())
      return JudgeToolLog(report, run);
    const ToolResult simprep =
        ToolLaunch({.command = Command("simprep -f VFTFX -r -p ")
                                   .Arg(part)
                                   .Fixed(" ")
                                   .Arg(run.baseName),
                    .style = WindowStyle::Maximized,
                    .observe = true});
    return JudgeToolRun(simprep, report, run);
  } else if (funcsim == snl) {
    // The stem, not the name less two characters: DECODER.VHD's timing
    // batch and log are DECODER's.
    const std::string& shortName = run.stem;
    const std::string directory = FindInSDIR("runTsim.bat");
    const std::string logName = shortName + ".log";
    if (!DeleteIfPresent(logName)) {
      run.verdict.Fail(logName + " could not be deleted");
      return RunNext::CloseNow;
    }
    User().SetBusy(true);
    const std::string log = JoinPath(run.project, logName);
    if (TimingDataRestored())
      return JudgeAndShowLog(log, run) ? RunNext::Continue : RunNext::CloseNow;
    const Command command =
        Command()
            .Arg(ResolvePath(JoinPath(directory, "runTsim.bat")))
            .Fixed("  ")
            .Arg(shortName);
    // Whoever follows tool output follows the log the batch writes.
    const ToolResult batch = ShellAndWait({.command = command,
                                           .style = WindowStyle::Maximized,
                                           .outputFile = log,
                                           .observe = true});
    // The log is read whether or not runTsim.bat ran: a missing log ends
    // OK through the error exit.
    if (CountLogErrors(log).value_or(0) == 0)
      run.verdict.Take(batch);
    const bool judged = JudgeAndShowLog(log, run);
    run.verdict.Take(batch);
    if (!judged) {
      return RunNext::CloseNow;
    }
  } else {
    FailureBox("Please run functional simulation before proceeding with "
               "timing simulation.",
               kTimingTitle);
    run.Fail("no functional simulation data are recorded for " + design +
             " (FUNCSIM in KELT.INI)");
  }
  return RunNext::Continue;
}

} // namespace

bool DeleteIfPresent(const std::string& file) {
  if (!Exist(file)) {
    return true;
  }
  // The error check has to follow the deletion directly, since it reports on that operation. A
  // file that was never there counts as success.
  KillFile(file);
  return !CheckDosError("FSIM01MRunSimulationSetup: Deleting " + file);
}

bool JudgeAndShowLog(const std::string& log, SimulationRun& run) {
  // Three outcomes: no value means the log could not be read, true means it has errors, false
  // means it has none.
  const std::optional<bool> hasErrors = LogHasErrors(log);
  if (!hasErrors) {
    run.verdict.Fail("the log " + log + " could not be read");
    return false;
  }
  // Assigned rather than combined, so the log's judgement replaces whatever the flag held before.
  // An unreadable log returns earlier and leaves the flag as it was.
  run.error = *hasErrors;
  if (*hasErrors)
    run.verdict.LogReportsErrors(log);
  ShowLogInNotepad(log);
  return true;
}

RunNext JudgeToolLog(const std::string& log, SimulationRun& run) {
  if (!Exist(log)) {
    run.error = true;
    run.verdict.FileMissing(log);
    return RunNext::Continue;
  }
  return JudgeAndShowLog(log, run) ? RunNext::Continue : RunNext::CloseNow;
}

RunNext JudgeToolRun(const ToolResult& result, const std::string& log,
                     SimulationRun& run) {
  if (result.ending == ToolResult::Ending::Exited &&
      (result.exitStatus == 0 || CountLogErrors(log).value_or(0) > 0)) {
    const RunNext next = JudgeToolLog(log, run);
    run.verdict.Take(result);
    return next;
  }
  run.verdict.Take(result);
  return JudgeToolLog(log, run);
}

RunNext RunTimingSimulation(SimulationRun& run, SimulationDialogHost& host) {
  if (run.family == "QF1700" && run.runNetlister) {
    return RunEpld1700(run, host);
  }
  if (run.family == "QF1810") {
    return RunEpld1810(run);
  }
  if (run.runNetlister) {
    return RunFpga(run, host);
  }
  return RunNext::Continue;
}

std::optional<FileStamp> LastWriteStamp(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The overload with an error code keeps a missing or unreadable file from throwing; the caller
  // gets std::nullopt instead.
  const fs::file_time_type written = fs::last_write_time(ResolvePath(path), ec);
  if (ec) {
    return std::nullopt;
  }
  // The file clock may have its own epoch, so the time is converted to the system clock before it
  // can become a time_t.
  const auto system = std::chrono::file_clock::to_sys(written);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(
          system));
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  // tm counts years from 1900 and months from 0, while chrono counts from year 0 and month 1,
  // hence the two offsets.
  const std::chrono::year_month_day date{
      std::chrono::year{local.tm_year + 1900},
      std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
      std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
  FileStamp stamp;
  // Whole days since 1 January 1970, taken from the local date, so 2 January 1970 gives 1 and days
  // compare as plain numbers.
  stamp.day = std::chrono::sys_days{date}.time_since_epoch().count();
  // 13:05:09 gives 46800 + 300 + 9 = 47109.
  stamp.secondOfDay =
      local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
  return stamp;
}

std::string TranslationFileName(const std::string& designName) {
  return NameToDot(designName, true) + "qzb";
}

Freshness CheckTimingFreshness(const std::string& timingFile,
                               const std::string& projectDirectory,
                               const std::string& designName) {
  const std::string translation =
      JoinPath(projectDirectory, TranslationFileName(designName));
  // Without a translation there is nothing to compare with, so the user decides. Callers check the
  // timing file itself beforehand.
  if (!Exist(translation)) {
    const std::string question =
        "The translation file  " + NameToDot(designName, true) +
        "QZB could not be found. The timing information for the design " +
        designName +
        " may not be up to date. Use the Corvat Implementation button and "
        "select the translate command from the Design menu to create the "
        "necessary translation files." +
        kProceedQuestion;
    return AskYes(question, kStaleTitle) ? Freshness::Proceed
                                         : Freshness::Abandon;
  }
  const std::optional<FileStamp> timing =
      LastWriteStamp(JoinPath(projectDirectory, timingFile));
  const std::optional<FileStamp> translated = LastWriteStamp(translation);
  // A stamp that cannot be read counts as fresh, and so does a later day whatever the time of day.
  // Past this point the timing data are from the same day or an earlier one.
  if (!timing || !translated || timing->day > translated->day) {
    return Freshness::Proceed;
  }
  std::string name;
  if (timing->day == translated->day) {
    // Equal seconds count as fresh, so data exported within the same second as the translation
    // raise no question. Timing at 47109 against a translation at 47110 does ask.
    if (timing->secondOfDay >= translated->secondOfDay) {
      return Freshness::Proceed;
    }
    // The message names the design without its extension when both files are from the same day,
    // and in full when the days differ: cpu against cpu.1.
    name = NameToDot(designName, false);
  } else {
    name = designName;
  }
  const std::string question =
      "The timing information for the design " + name +
      " is not up to date. The timing information in '" + timingFile +
      "' is older than the current translation. Use the Corvat Implementation "
      "button to create/export the latest timing information." +
      kProceedQuestion;
  return AskYes(question, kStaleTitle) ? Freshness::Proceed
                                       : Freshness::Abandon;
}

std::string TimingDataNotFoundText(const std::string& designName,
                                   const std::string& timingFile) {
  return "The timing information for the design '" + designName + "' \n" +
         "could not be found. The file '" + timingFile + "' has not  \n" +
         "been created. Use the Corvat Implementation button \n" +
         "to create the necessary timing information.";
}

} // namespace kelt
