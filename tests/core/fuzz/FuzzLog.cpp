// A tool log judged from its file as from its text. The first input byte
// decides whether the log starts with filler that puts the rest of the input
// across the boundary of the first read block, where a "0 error(s)" summary
// may be split between two reads.
#include "core/BatchRun.h"
#include "core/FileLayer.h"
#include "tests/support/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The filler is a block of "x" but for its last kSeam bytes, which each
// input writes itself.
constexpr std::size_t kSeam = 16;

const fs::path& Directory() {
  return kelt::fuzz::ScratchDirectory("log");
}

using kelt::fuzz::Require;

// Writes bytes at an offset and cuts the file there; the bytes before stay.
void WriteTail(const fs::path& file, std::size_t offset,
               const std::string& bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0600);
  Require(fd >= 0);
  Require(
      ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
      static_cast<ssize_t>(bytes.size()));
  Require(::ftruncate(fd, static_cast<off_t>(offset + bytes.size())) == 0);
  ::close(fd);
}

// The log with filler; the block of "x" is written once for the run.
const fs::path& LongLog() {
  static const fs::path file = [] {
    const fs::path f = Directory() / "long.log";
    WriteTail(f, 0, std::string(kelt::kLogBlockSize - kSeam, 'x'));
    return f;
  }();
  return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace kelt;
  if (size == 0)
    return 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  fs::path file;
  // What the judgement of the whole file must equal: the filler's "x" hold
  // no summary, so its last bytes stand for all of it.
  std::string judged;
  if (data[0] & 1) {
    // The input starts 0..15 bytes before the block boundary, after a
    // digit, a blank, a line end or an "x", which decide whether a summary
    // right there counts.
    const std::size_t before = (data[0] >> 1) & 15;
    constexpr char kLast[] = {'7', ' ', '\n', 'x'};
    std::string seam(kSeam - before - 1, 'x');
    seam.push_back(kLast[(data[0] >> 5) & 3]);
    file = LongLog();
    WriteTail(file, kLogBlockSize - kSeam, seam + input);
    judged = "x" + seam + input;
  } else {
    file = Directory() / "short.log";
    WriteTail(file, 0, input);
    judged = input;
  }
  ClearDosError();
  const std::optional<bool> hasErrors = LogHasErrors(file.string());
  Require(hasErrors.has_value());
  Require(*hasErrors == LogTextHasErrors(judged));
  return 0;
}
