// One exploration of implementation variants for the current project and
// design: the copies with their options and scripts, the run on an engine,
// the results (also in explore/results.csv), and taking a variant back into
// the project (Adopt). Both front ends, the window and the command line,
// drive it.
#pragma once

#include "ExploreAdopt.h"
#include "ExploreCopy.h"
#include "ExploreResults.h"
#include "ExploreVariants.h"
#include "explore/engine/ExploreEngine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelt::flow {

class ProjectLock;

struct ExploreSetup {
  std::string project;     // the project directory
  std::string design;      // the design's file name (COUNTER.1)
  std::string family;      // STATUS_FAMILY
  std::string keltProgram; // the program each variant runs
  ExploreChoice choice;
  EngineSettings engine;
};

// Empty text when the family can be explored; QF1700 designs are EPLD
// fits, outside exploring.
std::string CheckFamily(const std::string& family);

// "NAME:COUNT" into the settings. Empty text, or why not.
std::string ParseLicense(const std::string& text, EngineSettings& settings);

// A setting of KELT.INI's [explore] section that cannot be used.
struct SettingProblem {
  std::string key;     // "slots", "licenses"
  std::string written; // its value as written
  std::string text;    // why, naming the file
};

// The engine settings the project's KELT.INI remembers ([explore]), the
// defaults where it has none or where one cannot be used; such a setting
// is listed in `problems` when given.
EngineSettings
RememberedEngine(const std::string& iniFile,
                 std::vector<SettingProblem>* problems = nullptr);
// Remembers them, but for the keys in `leave` (settings the user did not
// choose again, kept as written). False when KELT.INI could not be written.
bool RememberEngine(const std::string& iniFile, const EngineSettings& settings,
                    const std::vector<std::string>& leave = {});

// The script that runs one variant in its copy. Its status names the
// exploration's token; given another token as its argument (by a task of
// an earlier array) it runs nothing.
std::string VariantScriptText(const std::string& keltProgram,
                              const std::string& copy,
                              const std::string& design,
                              const std::string& token);

// What the exploration itself costs, beside the variants' own runs.
struct ExploreCost {
  double copySeconds = 0;    // making every copy and script
  double submitSeconds = 0;  // handing them to the scheduler
  double collectSeconds = 0; // reading the results and reports
  CopyCounts counts;
};

class Exploration {
public:
  explicit Exploration(ExploreSetup setup);
  ~Exploration();
  Exploration(const Exploration&) = delete;
  Exploration& operator=(const Exploration&) = delete;

  const ExploreSetup& Setup() const { return m_setup; }
  const std::vector<Variant>& Variants() const { return m_variants; }
  const FigureTable& Figures() const { return m_figures; }
  // This exploration's mark in its copies' scripts and statuses.
  const std::string& Token() const { return m_token; }

  // Clears explore/ and makes every copy with its options and script.
  // Empty text, or why not; on failure no copy is left.
  std::string Prepare();
  const ExploreCost& Cost() const { return m_cost; }

  // Runs the variants on the engine; `changed` after every change of
  // state. Empty text, or why the engine failed. The project stays held
  // (its lock, taken by Prepare) until the results are written at the end.
  std::string Run(const std::function<void()>& changed);
  // Ends every variant (from an event while Run waits).
  void Stop();
  bool Stopped() const { return m_stopped; }

  // One row per variant, in variant order, figures read once ended.
  const std::vector<VariantResult>& Results() const { return m_results; }
  // Why explore/results.csv could not be written at the end of Run, or
  // empty.
  const std::string& ResultsProblem() const { return m_resultsProblem; }

private:
  void Collect();
  // Writes explore/results.csv. Empty text, or why not.
  std::string WriteResults() const;

  ExploreSetup m_setup;
  std::vector<Variant> m_variants;
  FigureTable m_figures;
  std::string m_token;
  std::vector<VariantJob> m_jobs;
  std::vector<VariantProgress> m_progress;
  std::vector<VariantResult> m_results;
  std::unique_ptr<ExploreEngine> m_engine;
  ExploreCost m_cost;
  bool m_stopped = false;
  std::unique_ptr<ProjectLock> m_lock; // from Prepare to the end of Run
  std::string m_resultsProblem;
};

} // namespace kelt::flow
