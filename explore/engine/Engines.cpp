// Choosing the engine: this computer's cores or a Slurm cluster.
#include "Engines.h"

#include "LocalEngine.h"
#include "SlurmEngine.h"

namespace kelt::flow {

std::unique_ptr<ExploreEngine> MakeEngine(const EngineSettings& settings,
                                          const std::string& exploreDirectory,
                                          std::string& error) {
  if (settings.engine == "local")
    return MakeLocalEngine(ParallelRuns(settings));
  if (settings.engine == "slurm")
    return MakeSlurmEngine(settings, exploreDirectory);
  error = "unknown engine '" + settings.engine + "' (local or slurm)";
  return nullptr;
}

} // namespace kelt::flow
