// The project lock file through ParseLockFile: bytes that name an owner
// write back (FormatLockFile) to a file that names the same owner, and the
// owner is judged on a machine of fixed processes without harm.
#include "project/ProjectLockFile.h"
#include "tests/support/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace kelt::flow;
  using kelt::fuzz::Require;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<LockOwner> owner = ParseLockFile(bytes);
  if (!owner)
    return 0;
  Require(owner->pid > 0);
  Require(ParseLockFile(FormatLockFile(*owner)) == owner);

  LockHere here;
  here.host = "bench7";
  here.machineId = "m1";
  here.bootId = "b1";
  here.process = [](std::int64_t pid) {
    ProcessSeen seen;
    seen.runs = pid % 2 == 0;
    if (pid % 4 == 0)
      seen.startTicks = static_cast<std::uint64_t>(pid);
    return seen;
  };
  here.program = [](std::int64_t) { return std::string("kelt"); };
  here.sameProject = [](const std::string& d) { return d == "/p"; };
  const OwnerState state = JudgeOwner(*owner, here);
  // A process that does not run here never holds a lock of this machine.
  if (!here.process(owner->pid).runs && state == OwnerState::Running)
    Require(false);
  return 0;
}
