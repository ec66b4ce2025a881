// The engine of a Slurm cluster: every variant is one task of one job array
// (sbatch --array=0-K%N, -L NAME:1 when a licence is named, --partition
// when one is given), its progress read from squeue, Stop as scancel of the
// array. A task that the scheduler can never start is cancelled and counts
// as failed, so no variant waits for ever. The cluster's commands are found
// on PATH and read SLURM_CONF as usual.
#pragma once

#include "ExploreEngine.h"

namespace kelt::flow {

std::unique_ptr<ExploreEngine> MakeSlurmEngine(const EngineSettings& settings,
                                               const std::string& directory);

// The array script of K + 1 variants: task i runs the variant.bat of copy
// i + 1, telling it the exploration's token.
std::string ArrayScriptText(const std::string& exploreDirectory,
                            const std::string& token);

// The record of a submitted array in the exploration's directory: it stays
// there until the array has left the queue.
inline constexpr const char* kArrayRecordFileName = "slurm.job";
// Its text: the job, the cluster (SLURM_CONF, empty for the default) and
// the exploration's token.
std::string ArrayRecordText(const std::string& job, const std::string& cluster,
                            const std::string& token);
// Cancels the array an earlier exploration recorded in the directory and
// waits until it has left the queue, then removes the record. Empty text
// when nothing is left (or nothing was recorded), else why the array may
// still run; the record then stays.
std::string CancelLeftArray(const std::string& exploreDirectory);

// The sbatch arguments for the array (the script last).
std::vector<std::string> SbatchArguments(const EngineSettings& settings,
                                         int variants, int parallel,
                                         const std::string& exploreDirectory);

// One line of "squeue -h -r -o '%K %T %r'": the task, its state, its reason.
struct QueueLine {
  int task = -1;
  std::string state;
  std::string reason;
};
std::vector<QueueLine> ParseQueue(const std::string& text);
// A pending reason the scheduler will never get past.
bool PendingForEver(const std::string& reason);

} // namespace kelt::flow
