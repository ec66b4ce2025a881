// The step-end hook of the statements.
#include "InstallProvenance.h"

#include "StatementFile.h"

#include "core/ErrorReporting.h"

namespace kelt::provenance {

void InstallProvenance() {
  flow::SetStepEndHook([](const flow::StepEnd& end) {
    const std::string problem = WriteStatementAtEnd(end);
    if (!problem.empty())
      ShowMessage(problem);
  });
}

} // namespace kelt::provenance
