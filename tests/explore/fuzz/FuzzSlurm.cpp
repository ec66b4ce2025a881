// What the Slurm engine reads: squeue's lines (ParseQueue) and the
// variant.status file a finished task leaves (ReadVariantStatus), both the
// fuzz input. Every queue line has a task and a state without blanks and a
// reason without blanks at its ends; a status that reads is a succeeded
// variant exactly when its exit status is 0.
#include "explore/engine/ExploreEngine.h"
#include "explore/engine/SlurmEngine.h"
#include "tests/support/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace kelt::flow;
  using kelt::fuzz::Require;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const QueueLine& line : ParseQueue(text)) {
    Require(!line.state.empty());
    Require(line.state.find_first_of(" \t\r\n") == std::string::npos);
    Require(line.reason.empty() ||
            (line.reason.front() != ' ' && line.reason.back() != ' ' &&
             line.reason.back() != '\r'));
    (void)PendingForEver(line.reason);
  }

  const std::filesystem::path& dir = kelt::fuzz::ScratchDirectory("slurm");
  kelt::fuzz::WriteInput(dir / "variant.status", data, size);
  VariantProgress progress;
  if (ReadVariantStatus(dir.string(), progress)) {
    Require((progress.state == VariantState::Succeeded) ==
            (progress.exitStatus == 0));
    Require(progress.ended >= progress.started);
  }
  return 0;
}
