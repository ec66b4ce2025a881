// What the project lock file says about its owner, and whether that owner
// is provably gone. The file's first lines are those Qt's lock file has
// always written (process id, program, host, machine id, boot id), so
// earlier KELT versions read it as before and this one reads theirs; the
// lines after them add what tells the owner from a later process that got
// its number: the process's start time (in clock ticks since boot, as
// /proc/<pid>/stat gives it) and the project directory it locked.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelt::flow {

struct LockOwner {
  std::int64_t pid = 0;
  std::string program;
  std::string host;
  std::string machineId;
  std::string bootId;
  std::optional<std::uint64_t> startTicks; // none in a lock of old
  std::string project;                     // empty in a lock of old
  bool operator==(const LockOwner&) const = default;
};

// The file's bytes; lines end in LF (what earlier versions read).
std::string FormatLockFile(const LockOwner& owner);
// std::nullopt for bytes that name no owner (empty, cut short, not a lock).
std::optional<LockOwner> ParseLockFile(std::string_view bytes);

// A process as this machine shows it.
struct ProcessSeen {
  bool runs = false;
  std::optional<std::uint64_t> startTicks; // none when it cannot be read
};

// What is known of this machine and its processes.
struct LockHere {
  std::string host;
  std::string machineId;
  std::string bootId;
  std::function<ProcessSeen(std::int64_t pid)> process;
  // The program file name of a running process ("" when unknown).
  std::function<std::string(std::int64_t pid)> program;
  // Whether a directory is the one this lock is for.
  std::function<bool(const std::string& directory)> sameProject;
};

enum class OwnerState {
  Running,   // the owner runs here: wait for it
  Gone,      // provably gone: the lock may be taken over
  Elsewhere, // on another machine: nothing here can tell
};

OwnerState JudgeOwner(const LockOwner& owner, const LockHere& here);

// This machine and its processes as /proc shows them.
LockHere ThisMachine(const std::string& projectDirectory);
// Whether the process runs, with its start time from /proc/<pid>/stat.
ProcessSeen SeeProcess(std::int64_t pid);

} // namespace kelt::flow
