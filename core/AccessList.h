// What an observed tool run did to files, as the observer program writes it
// and the launcher reads it back: one line per distinct access, the kind,
// the program that made it (the base name of its executable) and the
// absolute path. Written once the tool has ended; plain C++ so the
// observer links nothing else.
//
//   kelt-observe 1
//   R snl /p/SCH/COUNTER.1        opened for reading
//   W snl /p/snl.log              opened for writing, created, renamed, removed
//   X qbuild /suite/bin/qbuild    executed
//   A snl /p/SCH/MISSING.1        looked up (opened, stat, access) and missing
//   U ptrace:\sOperation\snot\spermitted   not observed: why (the tool ran)
//
// Names escape a backslash as "\\", a line break as "\n" and a blank as
// "\s", so the line splits at its blanks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelt {

enum class AccessKind : char {
  Read = 'R',
  Write = 'W',
  Execute = 'X',
  Absent = 'A',
};

struct FileAccess {
  AccessKind kind = AccessKind::Read;
  std::string program; // who made it: "snl"
  std::string path;    // absolute
  bool operator==(const FileAccess&) const = default;
  auto operator<=>(const FileAccess&) const = default;
};

struct AccessList {
  // False when the run could not be observed (`why` says why); the tool
  // ran all the same.
  bool observed = true;
  std::string why;
  std::vector<FileAccess> accesses;
};

std::string EncodeAccessList(const AccessList& list);
// One access's line as EncodeAccessList writes it, appended to `out`: for
// a writer with many accesses that are not FileAccess values yet.
void AppendAccessLine(std::string& out, AccessKind kind,
                      std::string_view program, std::string_view path);
// std::nullopt for a text that is not such a list.
std::optional<AccessList> DecodeAccessList(std::string_view text);

} // namespace kelt
