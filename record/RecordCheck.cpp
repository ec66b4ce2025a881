// The stamp of a sound run record, kept as one line of four numbers.
#include "RecordCheck.h"

#include "core/FileLayer.h"

#include <sys/stat.h>

#include <charconv>
#include <string_view>

namespace kelt::flow {
namespace {

// The cast comes before the multiplication, so that is done in 64 bits whatever the width of
// time_t: 2 s and 5 ns give 2000000005.
std::int64_t Ns(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The next unsigned or signed number of the line, after blanks.
template <typename T> bool Next(std::string_view& line, T& value) {
  // from_chars skips no blanks itself.
  while (!line.empty() && line.front() == ' ')
    line.remove_prefix(1);
  const auto [end, ec] =
      std::from_chars(line.data(), line.data() + line.size(), value);
  // A number too large for T fails here too, as does a minus sign before an unsigned one.
  if (ec != std::errc() || end == line.data())
    return false;
  line.remove_prefix(static_cast<std::size_t>(end - line.data()));
  return true;
}

} // namespace

std::string CheckedStampPath(const std::string& recordPath) {
  return recordPath + "-checked";
}

std::optional<RecordStamp> StampOf(const std::string& path) {
  struct stat st {};
  // stat follows a symbolic link, so the stamp is that of the file it leads to.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  RecordStamp stamp;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.mtimeNs = Ns(st.st_mtim);
  stamp.ctimeNs = Ns(st.st_ctim);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  return stamp;
}

std::optional<RecordStamp> CheckedStamp(const std::string& recordPath) {
  const std::string path = CheckedStampPath(recordPath);
  if (!Exist(path))
    return std::nullopt;
  const std::string text = ReadFileBytes(path);
  const bool failed = DosError();
  ClearDosError();
  if (failed)
    return std::nullopt;
  std::string_view line(text);
  RecordStamp stamp;
  // The line end must follow the fourth number at once: "12 34 56 7" without one may be a cut-off
  // inode and is refused.
  if (!Next(line, stamp.size) || !Next(line, stamp.mtimeNs) ||
      !Next(line, stamp.ctimeNs) || !Next(line, stamp.inode) ||
      (line != "\r\n" && line != "\n"))
    return std::nullopt;
  return stamp;
}

void RememberChecked(const std::string& recordPath, const RecordStamp& stamp) {
  // With no readable stamp kept, the left side is std::nullopt, which equals no stamp, so the file
  // is written.
  if (CheckedStamp(recordPath) == stamp)
    return;
  RewriteFile(CheckedStampPath(recordPath),
              std::to_string(stamp.size) + " " + std::to_string(stamp.mtimeNs) +
                  " " + std::to_string(stamp.ctimeNs) + " " +
                  std::to_string(stamp.inode) + "\r\n");
  ClearDosError();
}

} // namespace kelt::flow
