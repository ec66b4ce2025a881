// Rebuild and compare: one step of the update graph run again, without a
// window, in a scratch copy of the project made from what its last good
// run read, and every product it makes compared byte for byte with the
// project's. The answer (reproducible, or per file where it first
// differs, or why the rebuild failed) is kept in the run record per step
// and design.
//
// The copy goes into a new directory of the system's temporary directory,
// not under the project's explore/: an exploration clears explore/ and
// owns what is in it, and a copy of its own there would be taken for
// foreign; the price is a plain copy where the temporary directory is on
// another file system than the project.
#pragma once

#include "flow/UpdateGraph.h"
#include "record/Reproducibility.h"
#include "record/RunRecord.h"

#include <optional>
#include <string>
#include <vector>

namespace kelt::flow {

// The steps a rebuild takes, as the command line names them: funcsim,
// synth, implement, timesim.
const UpdateNode* RebuildNode(const std::string& step);

struct RebuildRequest {
  DesignFiles design; // in the project, as the status table gives it
  const UpdateNode* node = nullptr;
  std::string keltProgram; // runs the step in the copy (kelt --run)
};

// Runs the rebuild; the caller holds the project (its lock) so that no
// step writes its products meanwhile. With a record, the answer is kept
// in it and the inputs of the step's last good run go into the copy
// (else the files its rule names). The scratch copy is removed whatever
// the outcome.
Reproducibility RebuildStep(const RebuildRequest& request, RunRecord* record);

// Compares a product of the project with the rebuild's: std::nullopt when
// both are the same bytes (or neither exists), else the first difference.
// `relative` names it in the answer.
std::optional<ProductDifference> CompareProduct(const std::string& relative,
                                                const std::string& original,
                                                const std::string& rebuilt);

// The files of the project a rebuild of the step copies (relative to it):
// its top-level files and SCH as an exploration takes them, and the
// step's inputs inside the project, without any of the step's products.
std::vector<std::string> RebuildFiles(const UpdateNode& node,
                                      const DesignFiles& design,
                                      const std::optional<StepFacts>& facts);

} // namespace kelt::flow
