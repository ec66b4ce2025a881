// When the run record's file needs its integrity check. Reading every page
// of a long record costs more than the rest of a start, so the check runs
// only on a file that changed since KELT last knew it sound: the file's
// identity (size, times to the nanosecond, inode) as KELT left it is kept
// beside it, in "<record>-checked". A file copied, restored or truncated
// behind KELT's back differs there and is checked at its next open; damage
// that leaves no trace in those is met by the first statement it spoils.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kelt::flow {

struct RecordStamp {
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;
  std::int64_t ctimeNs = 0;
  std::uint64_t inode = 0;
  bool operator==(const RecordStamp&) const = default;
};

// The file's stamp now; std::nullopt when it is not a regular file.
std::optional<RecordStamp> StampOf(const std::string& path);

// The stamp kept for the record when it was last known sound; std::nullopt
// when none is kept or it does not read.
std::optional<RecordStamp> CheckedStamp(const std::string& recordPath);

// Keeps the stamp as that of a sound record (a failure to write it only
// costs a check at the next open).
void RememberChecked(const std::string& recordPath, const RecordStamp& stamp);

// "<record>-checked".
std::string CheckedStampPath(const std::string& recordPath);

} // namespace kelt::flow
