// Where the variants of an exploration run: one interface over this
// computer's cores and a Slurm cluster. Each variant is a script in its own
// copy (variant.bat) that runs the implementation without windows there and
// leaves its exit status and times in variant.status; an engine starts the
// scripts, tells how each one stands, and stops them all on request.
#pragma once

#include "core/RunObserver.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelt::flow {

enum class VariantState {
  Waiting,
  Pending,
  Running,
  Succeeded,
  Failed,
  Stopped
};

// "waiting", "pending", "running", "ok", "failed", "stopped"
const char* VariantStateText(VariantState state);
bool VariantEnded(VariantState state);

struct VariantJob {
  int number = 0;
  std::string directory; // the copy
  std::string script;    // its variant.bat
  // The exploration's own mark, in its scripts and in the status they
  // leave: a task of an earlier exploration's array that still runs finds
  // another mark and runs nothing, and its status is not read as this one's.
  // Empty: any status counts.
  std::string token;
};

struct VariantProgress {
  VariantState state = VariantState::Waiting;
  RunClock::time_point started{};
  RunClock::time_point ended{};
  int exitStatus = -1; // of the run without windows, -1 when not known
  std::string note;    // why it failed, when the run could not say
};

struct EngineSettings {
  std::string engine = "local"; // local, slurm
  int slotCount = 0;            // at once; 0: the number of cores
  std::string partition;        // slurm only; empty: the cluster's default
  std::string license;          // NAME, empty when none
  int licenseCount = 0;         // how many of it exist
};

// How many variants run at once: the slotCount (cores when 0), no more than
// the licences when one is named.
int ParallelRuns(const EngineSettings& settings);

class ExploreEngine {
public:
  virtual ~ExploreEngine() = default;
  // Runs the jobs; returns when every one has ended or the exploration was
  // stopped, with the event loop running meanwhile. `changed` is called
  // after the state of any job changed. Empty text, or why the engine could
  // not run them (naming the command that failed); progress then tells what
  // had ended before.
  virtual std::string Run(const std::vector<VariantJob>& jobs,
                          std::vector<VariantProgress>& progress,
                          const std::function<void()>& changed) = 0;
  // Ends every variant (may be called while Run waits, from an event).
  virtual void Stop() = 0;
  // The time spent handing the variants to the scheduler (sbatch), zero
  // for an engine that starts them itself.
  virtual double SubmitSeconds() const { return 0; }
};

// The end state a finished script left in its copy: true when variant.status
// was there (exit status and times filled in) and, when a token is given,
// was left by a script of that token.
bool ReadVariantStatus(const std::string& directory, VariantProgress& progress,
                       const std::string& token = {});

} // namespace kelt::flow
