// Blob files: checks, temporary names, whole-file reads and writes.
#include "BlobFiles.h"

#include "core/Sha256.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

#include <QCoreApplication>

namespace kelt::cache {
namespace fs = std::filesystem;

namespace {
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
// A failed fopen gives an empty File, for which unique_ptr does not call fclose; errno is left for
// the caller to read at once.
File Open(const std::string& path, const char* mode) {
  return File(std::fopen(path.c_str(), mode), &std::fclose);
}
} // namespace

// Compares sizes before hashing, so a file of the wrong length is refused without being read. A
// negative blob.size means the size is unknown, and then the digest alone decides.
std::string BlobFileProblem(const std::string& path, const BlobRef& blob) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec)
    return "it cannot be read (" + ec.message() + ")";
  if (blob.size >= 0 && static_cast<std::int64_t>(size) != blob.size) {
    if (static_cast<std::int64_t>(size) < blob.size)
      return "it is cut short (" + std::to_string(size) + " of " +
             std::to_string(blob.size) + " bytes)";
    return "it is too long (" + std::to_string(size) + " bytes, not " +
           std::to_string(blob.size) + ")";
  }
  const std::optional<std::string> digest = FileSha256Hex(path);
  if (!digest)
    return "it cannot be read";
  if (*digest != blob.sha256)
    return "it is damaged (its content does not match its sha256)";
  return {};
}

// Only makes up the name and creates nothing. The process id separates processes on one machine,
// the random salt those on different machines that share the directory, and the atomic counter the
// calls and threads within one process.
std::string TemporaryNameIn(const std::string& directory) {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  return (fs::path(directory) /
          ("." + std::to_string(QCoreApplication::applicationPid()) + "-" +
           std::to_string(salt) + "-" + std::to_string(counter++) + ".tmp"))
      .string();
}

std::optional<std::string> ReadWholeFile(const std::string& path,
                                         std::string& error) {
  error.clear();
  File file = Open(path, "rb");
  if (!file) {
    // A file that does not exist leaves `error` empty; callers tell a missing entry from a failed
    // read by that alone.
    if (errno != ENOENT)
      error = std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes;
  char block[65536];
  // fread gives 0 both at the end of the file and on failure, so ferror has to tell them apart
  // after the loop.
  while (const std::size_t got = std::fread(block, 1, sizeof block, file.get()))
    bytes.append(block, got);
  if (std::ferror(file.get())) {
    error = "a read failed";
    return std::nullopt;
  }
  return bytes;
}

std::string WriteNewFile(const std::string& path, std::string_view bytes) {
  File file = Open(path, "wb");
  if (!file)
    return std::strerror(errno);
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // Kept now because fclose may change errno before the message is made.
  const int error = errno;
  // fclose flushes: a full disk shows here at the latest.
  if (std::fclose(file.release()) != 0 || !written) {
    // When the write went through, the failure is that of fclose and errno is current; otherwise
    // the saved value names the cause. The partial file is then removed.
    const std::string why = std::strerror(written ? errno : error);
    std::remove(path.c_str());
    return why;
  }
  return {};
}

// A failed copy leaves nothing at `to`, not even a file that was there before, so a partial copy
// cannot be taken for a whole one.
std::string CopyBytes(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(to, ignored);
    return ec.message();
  }
  return {};
}

} // namespace kelt::cache
