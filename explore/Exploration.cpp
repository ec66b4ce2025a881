// Preparing, running and collecting an exploration, and adopting a variant.
#include "Exploration.h"

#include "explore/engine/Engines.h"
#include "explore/engine/SlurmEngine.h"

#include "ExploreCopy.h"
#include "project/ProjectLock.h"
#include "record/RunRecord.h"

#include "core/BatchRun.h"
#include "core/FileLayer.h"
#include "project/ProfileFile.h"
#include "project/ProjectIni.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

namespace kelt::flow {
namespace {

namespace fs = std::filesystem;

// Cuts the name at its first dot, so COUNTER.1 gives COUNTER. A name without a dot comes back
// whole, since find then returns npos.
std::string Stem(const std::string& design) {
  return design.substr(0, design.find('.'));
}

// The file of that name in the directory in any case, else the name as
// given there.
std::string InDirectory(const std::string& directory, const std::string& name) {
  return ResolvePath(JoinPath(directory, name));
}

// When the exploration began and a random part: no two explorations of a
// project share it.
std::string ExplorationToken() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  std::random_device random;
  char tail[16];
  // The zero padding keeps the random tail eight hex digits long, which fits the 16 bytes with its
  // terminator.
  std::snprintf(tail, sizeof tail, "%08x", random());
  return std::to_string(
             std::chrono::duration_cast<std::chrono::nanoseconds>(now)
                 .count()) +
         "-" + tail;
}

bool WriteText(const std::string& path, const std::string& text) {
  RewriteFile(path, text);
  // The file layer keeps its failure as a state, so it is read right after the write and then
  // cleared. Left set, it would make a later DosError() check report this failure as its own.
  const bool written = !DosError();
  ClearDosError();
  return written;
}

} // namespace

std::string CheckFamily(const std::string& family) {
  // The match is exact and in capitals; any other text, an empty family included, passes.
  if (family == "QF1700")
    return "the design is a QF1700 design: EPLD fits are not explored, "
           "only FPGA implementations";
  return {};
}

// Splits at the first colon, so qbuild:2 gives the name qbuild and the count 2. The settings are
// touched only after both parts have passed, so a refused text leaves them as they were.
std::string ParseLicense(const std::string& text, EngineSettings& settings) {
  const std::size_t colon = text.find(':');
  const std::string name = text.substr(0, colon);
  const std::string count =
      colon == std::string::npos ? std::string() : text.substr(colon + 1);
  if (name.empty())
    return "the licence '" + text + "' names no licence: give NAME:COUNT";
  // The length and digit tests come before std::stoi, which would throw on an empty, non-numeric
  // or overflowing text. Counts from 1 to 9999 pass. "qbuild:0" is refused by the last test, and
  // "a:b:2" by the digit test, as its count is "b:2".
  if (count.empty() || count.size() > 4 ||
      count.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(count) < 1)
    return "the licence '" + text +
           "' has no count: give NAME:COUNT, such as qbuild:2";
  settings.license = name;
  settings.licenseCount = std::stoi(count);
  return {};
}

EngineSettings RememberedEngine(const std::string& iniFile,
                                std::vector<SettingProblem>* problems) {
  EngineSettings settings;
  auto value = [&](const char* key) {
    return ReadProfileValue(iniFile, kExploreSection, key).value;
  };
  auto unusable = [&](const char* key, const std::string& written,
                      const std::string& why) {
    // Without a list the bad value is passed over silently; either way the setting keeps its
    // default.
    if (problems != nullptr)
      problems->push_back({key, written,
                           std::string(key) + "=" + written + " in [" +
                               kExploreSection + "] of " + iniFile + " " +
                               why});
  };
  if (const std::string engine = value("engine"); !engine.empty())
    settings.engine = engine;
  // 0, or empty, is as many as there are cores.
  if (const std::string slots = value("slots"); !slots.empty()) {
    // At most four digits, so std::stoi cannot overflow: 0 and 9999 are taken, -1 and 12345 are
    // listed as unusable.
    if (slots.size() > 4 ||
        slots.find_first_not_of("0123456789") != std::string::npos)
      unusable("slots", slots, "is not a number of 0 or more");
    else
      settings.slotCount = std::stoi(slots);
  }
  settings.partition = value("partition");
  if (const std::string licenses = value("licenses"); !licenses.empty()) {
    EngineSettings license;
    if (std::string why = ParseLicense(licenses, license); !why.empty())
      unusable("licenses", licenses, "cannot be used: " + why);
    else {
      settings.license = license.license;
      settings.licenseCount = license.licenseCount;
    }
  }
  return settings;
}

bool RememberEngine(const std::string& iniFile, const EngineSettings& settings,
                    const std::vector<std::string>& leave) {
  auto write = [&](const char* key, const std::string& text) {
    // A key to be left counts as written, so the chain below goes on to the next one.
    return std::find(leave.begin(), leave.end(), key) != leave.end() ||
           WriteProfileValue(iniFile, kExploreSection, key, text);
  };
  // The chain stops at the first write that fails: keys before it already hold their new values,
  // those after it keep the old ones. An empty licence is written as empty text, which
  // RememberedEngine reads back as no licence.
  return write("engine", settings.engine) &&
         write("slots", std::to_string(settings.slotCount)) &&
         write("partition", settings.partition) &&
         write("licenses", settings.license.empty()
                               ? std::string()
                               : settings.license + ":" +
                                     std::to_string(settings.licenseCount));
}

std::string VariantScriptText(const std::string& keltProgram,
                              const std::string& copy,
                              const std::string& design,
                              const std::string& token) {
  const std::string q = ShellQuote(copy);
  std::string run = ShellQuote(keltProgram) + " --run implement --project " + q;
  if (!design.empty())
    run += " --design " + ShellQuote(design);
  // The script accepts no argument or this exploration's token; with any other it exits with 75
  // before it touches the log or the status. The times are nanoseconds since the epoch. The status
  // goes to variant.status.new first and is renamed by mv, so a reader polling variant.status
  // never finds it half written. The script ends with the implementation's own exit status.
  return "#!/bin/sh\n"
         "# One variant of an exploration: the implementation without\n"
         "# windows in its copy, its exit status and times kept beside it.\n"
         "# A task of an earlier exploration's array names another token:\n"
         "# this copy is not its own, and nothing runs.\n"
         "case \"${1-}\" in ''|" +
         ShellQuote(token) +
         ") ;; *) echo \"variant.bat: not this exploration's task\" >&2; "
         "exit 75 ;; esac\n"
         "started=$(date +%s%N)\n" +
         run + " < /dev/null > " + q + "/variant.log 2>&1\n" +
         "status=$?\n"
         "printf "
         "'[variant]\\r\\nstatus=%s\\r\\nstarted=%s\\r\\nended=%s\\r\\n"
         "token=%s\\r\\n' \"$status\" \"$started\" \"$(date +%s%N)\" " +
         ShellQuote(token) + " > " + q + "/variant.status.new && mv " + q +
         "/variant.status.new " + q +
         "/variant.status\n"
         "exit $status\n";
}

// m_variants is built from m_setup, not from the parameter, which has been moved from by then.
// This relies on m_setup being declared before m_variants in the class.
Exploration::Exploration(ExploreSetup setup)
    : m_setup(std::move(setup)), m_variants(MakeVariants(m_setup.choice)),
      m_token(ExplorationToken()) {
  // One row per variant exists from the start, so Results() is complete even before a run. The
  // same index is used for m_variants, m_results, m_jobs and m_progress.
  m_results.resize(m_variants.size());
  for (std::size_t i = 0; i < m_variants.size(); ++i)
    m_results[i].variant = m_variants[i];
}

// Defined here because the header only declares ProjectLock, and unique_ptr needs the complete
// type to delete it.
Exploration::~Exploration() = default;

std::string Exploration::Prepare() {
  const auto begin = std::chrono::steady_clock::now();
  const std::string ini = InDirectory(m_setup.project, kSettingsFileName);
  // Read before the lock is taken and explore/ is cleared, so a failure here leaves the earlier
  // exploration in place.
  if (std::string problem = ReadFigureTable(ini, m_figures); !problem.empty())
    return problem;
  // The exploration holds the project from before it clears explore/ until
  // its results are written: a second exploration would remove this one's
  // copies, and a step run in the project meanwhile would spoil what is
  // copied and take licences the variants count on.
  m_lock = std::make_unique<ProjectLock>(m_setup.project);
  // Busy means not held and without a problem text; a lock that reports a problem does not end
  // Prepare. The busy text is built from the lock, so it must be made before the reset.
  if (!m_lock->Held() && m_lock->Problem().empty()) {
    std::string busy = ProjectBusyText(*m_lock);
    m_lock.reset();
    return busy;
  }
  // An array an earlier exploration left on the cluster (KELT ended
  // without cancelling it, or the cluster did not answer) is cancelled
  // before its copies are removed: its tasks would run in this one's.
  if (std::string problem = CancelLeftArray(ExploreDirectory(m_setup.project));
      !problem.empty()) {
    m_lock.reset();
    return problem;
  }
  // A link named explore is looked at before anything is made through it.
  if (std::string problem = ClearExploreDirectory(m_setup.project);
      !problem.empty()) {
    m_lock.reset();
    return problem;
  }
  const std::string explore = ExploreDirectory(m_setup.project);
  MakeDirectories(explore);
  if (DosError()) {
    std::string problem = "cannot make " + explore + ": " + LastErrorText();
    ClearDosError();
    m_lock.reset();
    return problem;
  }
  // What Adopt may replace later must still be as it is now.
  if (std::string problem = RecordProjectAtStart(m_setup.project);
      !problem.empty()) {
    m_lock.reset();
    return problem;
  }
  // Listed once, so the variants all start from the same set of files.
  const std::vector<std::string> files = FilesToCopy(m_setup.project);
  std::string problem;
  for (const Variant& v : m_variants) {
    problem = MakeVariantCopy(m_setup.project, files, v.number, m_cost.counts);
    if (!problem.empty())
      break;
    const std::string copy = VariantDirectory(m_setup.project, v.number);
    const std::string copyIni = InDirectory(copy, kSettingsFileName);
    // The options go into the copy's own settings file, never the project's. The file must have
    // come with the copy: without it there is nothing to add the options to.
    if (!Exist(copyIni) || !WriteVariantOptions(copyIni, v)) {
      ClearDosError();
      problem = "cannot write the options of variant " +
                std::to_string(v.number) + " into " + copyIni;
      break;
    }
    VariantJob job{v.number, copy, JoinPath(copy, "variant.bat"), m_token};
    if (!WriteText(job.script, VariantScriptText(m_setup.keltProgram, copy,
                                                 m_setup.design, m_token))) {
      problem = "cannot write " + job.script;
      break;
    }
    // Added in variant order, since Collect finds the copy of result i through m_jobs[i].
    m_jobs.push_back(std::move(job));
  }
  // A failure at any variant drops them all: the copies already made, their jobs and the lock. The
  // text returned is the first problem, not one from the clearing.
  if (!problem.empty()) {
    ClearExploreDirectory(m_setup.project);
    m_jobs.clear();
    m_lock.reset();
    return problem;
  }
  // Counted from the start of Prepare, so clearing explore/ and recording the project's files are
  // included.
  m_cost.copySeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin)
          .count();
  return {};
}

std::string Exploration::Run(const std::function<void()>& changed) {
  // However the run ends, its results are written before the project is
  // let go.
  struct Release {
    Exploration& exploration;
    ~Release() {
      // This runs after the return value is made, so a failed write cannot reach the caller that
      // way and is kept for ResultsProblem(). The early returns below pass through here too.
      exploration.m_resultsProblem = exploration.WriteResults();
      exploration.m_lock.reset();
    }
  } release{*this};
  std::string problem;
  m_engine =
      MakeEngine(m_setup.engine, ExploreDirectory(m_setup.project), problem);
  if (!m_engine)
    return problem;
  // Catches a Stop that came before there was an engine to tell; no variant is started, but the
  // results are still written.
  if (m_stopped)
    return {};
  // The rows are brought up to date before the caller's function is called, so it can read
  // Results() at once.
  problem = m_engine->Run(m_jobs, m_progress, [&] {
    Collect();
    if (changed)
      changed();
  });
  // Picks up whatever the engine changed after its last notice.
  Collect();
  m_cost.submitSeconds = m_engine->SubmitSeconds();
  return problem;
}

void Exploration::Stop() {
  // Set before the engine is looked at, so that Run sees the stop even when no engine exists yet.
  m_stopped = true;
  if (m_engine)
    m_engine->Stop();
}

void Exploration::Collect() {
  const auto begin = std::chrono::steady_clock::now();
  // Adds the time of each call to the total on leaving, so collectSeconds grows over the whole
  // run.
  struct Timed {
    std::chrono::steady_clock::time_point begin;
    double& total;
    ~Timed() {
      total += std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                             begin)
                   .count();
    }
  } timed{begin, m_cost.collectSeconds};
  const std::string stem = Stem(m_setup.design);
  // m_progress is empty until the engine fills it, so the loop is bounded by both sizes.
  for (std::size_t i = 0; i < m_results.size() && i < m_progress.size(); ++i) {
    VariantResult& r = m_results[i];
    // Taken before the progress is overwritten: the report is read once, on the step from running
    // to ended, and not again at later notices.
    const bool wasEnded = VariantEnded(r.progress.state);
    r.progress = m_progress[i];
    if (VariantEnded(r.progress.state) && !wasEnded) {
      // For the design COUNTER.1 this is COUNTER.OUT in the variant's copy, in whatever case it is
      // spelt there.
      const std::string report =
          InDirectory(m_jobs[i].directory, stem + ".OUT");
      // A variant that ended without success gets one empty value per figure instead of numbers
      // from a report, so its row is as wide as the others.
      r.figures =
          r.progress.state == VariantState::Succeeded
              ? ReadFigures(ReadFileBytes(report), m_figures)
              : std::vector<std::optional<double>>(m_figures.figures.size());
      // A report that cannot be read must not leave an error behind for the next file check.
      ClearDosError();
    }
  }
}

std::string Exploration::WriteResults() const {
  const std::string path =
      JoinPath(ExploreDirectory(m_setup.project), kResultsFileName);
  // Writes the whole table anew from the rows as they stand, including variants that never ran
  // when the exploration was stopped or had no engine.
  if (!WriteText(path, ResultsCsv(m_results, m_figures)))
    return "cannot write " + path;
  return {};
}

} // namespace kelt::flow
