// The file layer over POSIX file descriptors. Every entry point clears the
// error state first and sets a DOS error number when the operation fails;
// nothing throws and nothing is shown here.
#include "FileLayer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelt {
namespace fs = std::filesystem;

namespace {

// The error state is each thread's own: the digest workers read files
// side by side, each judging its own calls.
struct ErrorState {
  bool error = false;
  int number = 0;
  int systemError = 0; // the errno behind the number, 0 when none
};
thread_local ErrorState g_error;

// Where the last whole-file call stopped.
struct WholeFileState {
  // Holds the step being attempted, so it names a failure only if the call did fail: after a
  // successful rewrite it still says Close.
  FileStep step = FileStep::Open;
  std::size_t written = 0;
};
thread_local WholeFileState g_wholeFile;

// Numbers run from 1 to 255. FreeFile answers 0 when all are taken, and FOpens rejects 0 as a bad
// handle.
constexpr int kMaxFileNumber = 255;
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int DOSERR_ALREADY_OPEN = 55;

// One open file: descriptor, logical position and a read-ahead buffer used
// by line input.
struct OpenFile {
  // Owned by the table entry, but erasing the entry does not close it; FClose does both.
  int fd = -1;
  bool writable = false;
  // Reads and writes start here, not at the descriptor's own offset, which pread leaves alone.
  std::int64_t position = 0;
  std::string buffer; // bytes read ahead, starting at bufferStart
  std::int64_t bufferStart = 0;
};
// A std::map keeps pointers to its elements valid while others come and go, so a pointer from
// Lookup holds until that entry is erased.
std::map<int, OpenFile> g_files;

void Fail(int number) {
  g_error.error = true;
  g_error.number = number;
  g_error.systemError = 0;
}

void FailWith(int errnoValue, const std::string& path) {
  Fail(DosErrorFromErrno(errnoValue, path));
  g_error.systemError = errnoValue;
}

void FailErrno(const std::string& path) {
  FailWith(errno, path);
}

OpenFile* Lookup(int number) {
  auto it = g_files.find(number);
  if (it == g_files.end()) {
    // The error is set here, so callers only need to return their empty value.
    Fail(DOSERR_BAD_HANDLE);
    return nullptr;
  }
  return &it->second;
}

// Writes all bytes, retrying short writes; false with errno set on failure.
// written (when given) counts the bytes that went out.
bool WriteAll(int fd, const char* data, std::size_t size,
              std::size_t* written = nullptr) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      // A signal arrived before any byte was taken, so the same write is simply repeated.
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    // After a short write of 4 out of 10 bytes, the next round sends the remaining 6 from offset
    // 4.
    data += n;
    size -= static_cast<std::size_t>(n);
    if (written != nullptr) {
      *written += static_cast<std::size_t>(n);
    }
  }
  return true;
}

// Makes sure the read-ahead buffer holds the byte at the file's position;
// false at end of file or on error (error state set then).
bool FillBuffer(OpenFile& f) {
  const std::int64_t end =
      f.bufferStart + static_cast<std::int64_t>(f.buffer.size());
  // This test lets FSeek move the position without touching the buffer. With 100 bytes buffered
  // from offset 0, position 40 is served from memory and position 100 causes a new read.
  if (f.position >= f.bufferStart && f.position < end) {
    return true;
  }
  f.buffer.resize(kReadChunk);
  ssize_t n;
  do {
    n = ::pread(f.fd, f.buffer.data(), kReadChunk, f.position);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    // The resize above filled the buffer with zero bytes; left there, they would pass for file
    // content on the next call.
    f.buffer.clear();
    Fail(DosErrorFromErrno(errno, {}));
    return false;
  }
  // At the end of the file this leaves an empty buffer, so the next call reads again and sees
  // bytes added meanwhile.
  f.buffer.resize(static_cast<std::size_t>(n));
  f.bufferStart = f.position;
  return n > 0;
}

// Flushes the directory that holds the path, so a name just made or
// renamed there outlives a crash; a failure here loses no data written.
void SyncParent(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  const int fd = ::open(parent.empty() ? "." : parent.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

} // namespace

// --- error state ------------------------------------------------------------

bool DosError() {
  return g_error.error;
}
int WhichError() {
  return g_error.error ? g_error.number : 0;
}
void SetDosError(int number) {
  Fail(number);
}
void ClearDosError() {
  g_error = {};
}
std::string LastErrorText() {
  return g_error.systemError != 0 ? std::strerror(g_error.systemError)
                                  : std::string();
}

int DosErrorFromErrno(int errnoValue, const std::string& path) {
  switch (errnoValue) {
  case ENOENT: {
    // A missing directory on the way is "Path not found", a missing last
    // component "File not found".
    if (!path.empty()) {
      const fs::path parent = fs::path(path).parent_path();
      std::error_code ec;
      // For "logs/a.txt" a missing "logs" gives 76 and an existing one 53. A bare name has no
      // parent to test and gives 53.
      if (!parent.empty() && !fs::is_directory(parent, ec)) {
        return DOSERR_PATH_NOT_FOUND;
      }
    }
    return DOSERR_FILE_NOT_FOUND;
  }
  case ENOTDIR:
    return DOSERR_PATH_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EROFS:
    return DOSERR_PERMISSION;
  case ENOSPC:
  case EFBIG:
#ifdef EDQUOT
  case EDQUOT:
#endif
    return DOSERR_DISK_FULL;
  case EMFILE:
  case ENFILE:
    return DOSERR_TOO_MANY_HANDLES;
  case ENAMETOOLONG:
  case EILSEQ:
    return DOSERR_BAD_NAME;
  case EEXIST:
  case ENOTEMPTY:
    return DOSERR_EXISTS;
  case EXDEV:
    return 74;
  case EISDIR:
    return DOSERR_ACCESS;
  case EBADF:
    return DOSERR_BAD_HANDLE;
  case ENOMEM:
    return 7;
  case EBUSY:
  case ETXTBSY:
    return 86;
  case EINVAL:
    return DOSERR_INVALID_PARAMETER;
  // An errno without a case of its own still has to count as a failure, so it becomes the general
  // device error.
  default:
    return DOSERR_IO;
  }
}

// --- names
// --------------------------------------------------------------------

std::string JoinPath(const std::string& directory, const std::string& name) {
  // With no directory the name is returned untouched, backslashes included.
  if (directory.empty()) {
    return name;
  }
  std::string n = name;
  // Leading separators go so that the name stays below the directory: "data" and "\sub\a.txt" give
  // "data/sub/a.txt".
  while (!n.empty() && (n.front() == '/' || n.front() == '\\')) {
    n.erase(n.begin());
  }
  std::replace(n.begin(), n.end(), '\\', '/');
  if (directory.back() == '/') {
    return directory + n;
  }
  return directory + "/" + n;
}

namespace {

// ResolvePath's walk; `find` gives the on-disk name of a component in a
// directory, matched without regard to case, or an empty path.
template <typename Find>
std::string ResolveWith(const std::string& path, Find&& find) {
  if (path.empty()) {
    return path;
  }
  std::string native = path;
  std::replace(native.begin(), native.end(), '\\', '/');
  std::error_code ec;
  // A path that exists as spelled wins over other spellings and needs no directory listing.
  // symlink_status does not follow a final link, so a dangling link counts as existing too.
  if (fs::exists(fs::symlink_status(native, ec))) {
    return native;
  }
  const fs::path p(native);
  fs::path resolved = p.root_path();
  // Turns false at the first component without a match: nothing can exist below it, so the
  // remaining parts are appended as given.
  bool searching = true;
  // With only "Data" on disk, "DATA/New.txt" becomes "Data/New.txt": the first part takes the
  // disk's spelling, the second keeps the caller's.
  for (const fs::path& part : p.relative_path()) {
    if (!searching) {
      resolved /= part;
      continue;
    }
    const fs::path exact = resolved / part;
    // A directory iterator does not return "." and "..", so a search for them would fail; they are
    // taken as they are.
    if (fs::exists(fs::symlink_status(exact, ec)) || part == "." ||
        part == "..") {
      resolved = exact;
      continue;
    }
    // A relative path starts with nothing resolved. The search then lists ".", but the result gets
    // no "./" in front.
    const fs::path match =
        find(resolved.empty() ? fs::path(".") : resolved, part);
    if (match.empty()) {
      searching = false;
      resolved /= part;
    } else {
      resolved /= match;
    }
  }
  std::string out = resolved.string();
  if (native.back() == '/' && !out.empty() && out.back() != '/') {
    out += '/';
  }
  return out;
}

} // namespace

std::string ResolvePath(const std::string& path) {
  return ResolveWith(path, [](const fs::path& dir, const fs::path& part) {
    std::error_code ec;
    // The directory is listed afresh for each unmatched component. If several names differ only in
    // case, the first one listed is taken, and that order is unspecified. A listing error ends the
    // search like a missing name.
    for (auto it = fs::directory_iterator(dir, ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
      if (SameLetters(it->path().filename().string(), part.string())) {
        return it->path().filename();
      }
    }
    return fs::path();
  });
}

std::string NameResolver::Resolve(const std::string& path) {
  return ResolveWith(path, [this](const fs::path& dir, const fs::path& part) {
    // Keyed by the directory as resolved so far; each listing maps the upper-cased name to the
    // on-disk spelling.
    auto listed = m_listings.find(dir.string());
    if (listed == m_listings.end()) {
      std::map<std::string, std::string> names;
      std::error_code ec;
      for (auto it = fs::directory_iterator(dir, ec);
           !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // emplace keeps the first of several names that differ only in case, as the search in
        // ResolvePath does.
        names.emplace(UpperCase(name), name);
      }
      // A directory that could not be listed is stored as well, with the names gathered up to the
      // error, and is not tried again.
      listed = m_listings.emplace(dir.string(), std::move(names)).first;
    }
    const auto name = listed->second.find(UpperCase(part.string()));
    return name == listed->second.end() ? fs::path() : fs::path(name->second);
  });
}

// --- files
// --------------------------------------------------------------------

bool Exist(const std::string& file) {
  ClearDosError();
  std::error_code ec;
  const auto st = fs::status(ResolvePath(file), ec);
  // A missing file or a directory gives false with the error state clear, so the answer is in the
  // result alone.
  return fs::exists(st) && !fs::is_directory(st);
}

bool IsDirectory(const std::string& path) {
  ClearDosError();
  std::error_code ec;
  return !path.empty() && fs::is_directory(ResolvePath(path), ec);
}

void FCreate(const std::string& file) {
  ClearDosError();
  const std::string path = ResolvePath(file);
  // O_TRUNC empties an existing file. The mode 0666 applies to a new file and is narrowed by the
  // process's umask.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) {
    FailErrno(path);
    return;
  }
  ::close(fd);
}

int FreeFile() {
  for (int n = 1; n <= kMaxFileNumber; ++n) {
    // The number is not reserved: a second call before FOpens returns the same one.
    if (!g_files.count(n)) {
      return n;
    }
  }
  return 0;
}

void FOpens(const std::string& file, int number) {
  ClearDosError();
  if (number < 1 || number > kMaxFileNumber) {
    Fail(DOSERR_BAD_HANDLE);
    return;
  }
  if (g_files.count(number)) {
    Fail(DOSERR_ALREADY_OPEN);
    return;
  }
  const std::string path = ResolvePath(file);
  OpenFile f;
  // Without O_CREAT a missing file is an error; a new file needs FCreate first.
  f.fd = ::open(path.c_str(), O_RDWR);
  f.writable = f.fd >= 0;
  if (f.fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // A file we may only read opens for reading; a write then fails with
    // "Permission denied".
    f.fd = ::open(path.c_str(), O_RDONLY);
  }
  if (f.fd < 0) {
    FailErrno(path);
    return;
  }
  struct stat st {};
  // The read-only fallback can open a directory, which must not enter the table as a file.
  if (::fstat(f.fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(f.fd);
    Fail(DOSERR_ACCESS);
    return;
  }
  g_files.emplace(number, std::move(f));
}

void FClose(int number) {
  ClearDosError();
  OpenFile* f = Lookup(number);
  if (!f) {
    return;
  }
  // Copied out first because erase destroys the entry f points to. The number is free again even
  // if close reports an error.
  const int fd = f->fd;
  g_files.erase(number);
  if (::close(fd) != 0) {
    FailErrno({});
  }
}

void FPut(int number, std::string_view text) {
  ClearDosError();
  OpenFile* f = Lookup(number);
  if (!f) {
    return;
  }
  if (!f->writable) {
    Fail(DOSERR_PERMISSION);
    return;
  }
  // The descriptor's offset does not follow the logical position, so it is set before each write.
  if (::lseek(f->fd, f->position, SEEK_SET) < 0 ||
      !WriteAll(f->fd, text.data(), text.size())) {
    FailErrno({});
    return;
  }
  // Reached only when all bytes are out; after a failed write the logical position stays where it
  // was.
  f->position += static_cast<std::int64_t>(text.size());
  // The buffer may hold the old content of the range just written, so the next line input must
  // read it again.
  f->buffer.clear();
}

std::string FLInput(int number, int bufferLength) {
  ClearDosError();
  OpenFile* f = Lookup(number);
  if (!f) {
    return {};
  }
  // No byte left before the line starts is error 62. An empty line also returns an empty text, but
  // without an error, so callers tell the two apart with DosError.
  if (!FillBuffer(*f)) {
    if (!DosError()) {
      Fail(DOSERR_PAST_EOF);
    }
    return {};
  }
  const std::size_t limit = bufferLength > 0 ? bufferLength : 0;
  std::string line;
  bool sawCR = false;
  // Each pass handles one buffer's worth, so a line may be longer than the 64 KiB read ahead.
  while (FillBuffer(*f)) {
    const std::size_t offset =
        static_cast<std::size_t>(f->position - f->bufferStart);
    const char* begin = f->buffer.data() + offset;
    const std::size_t available = f->buffer.size() - offset;
    // Tested at the start of a pass because the LF may be the first byte of the next buffer. If
    // the file ends after the CR, the loop ends and the line is returned below.
    if (sawCR) {
      if (*begin == '\n') {
        ++f->position;
      }
      return line;
    }
    const void* hit = std::memchr(begin, '\n', available);
    const void* hitCR = std::memchr(begin, '\r', available);
    const char* stop = static_cast<const char*>(hit);
    // The earlier line end wins. In "ab\r\ncd" the stop is the CR at offset 2; the next pass skips
    // the LF, and the following line starts at offset 4.
    if (hitCR && (!stop || hitCR < hit)) {
      stop = static_cast<const char*>(hitCR);
    }
    const std::size_t take =
        stop ? static_cast<std::size_t>(stop - begin) : available;
    // Bytes beyond the limit are dropped but still consumed: with a limit of 3, "abcdef" returns
    // "abc" and the next call starts on the next line.
    if (line.size() < limit) {
      line.append(begin, std::min(take, limit - line.size()));
    }
    f->position += static_cast<std::int64_t>(take);
    if (stop) {
      ++f->position;
      if (*stop == '\n') {
        return line;
      }
      sawCR = true; // a LF right after the CR belongs to the same line end
    }
  }
  // Reached by a last line without a line end, and by a read error midway, which returns the part
  // read with the error state set.
  return line;
}

bool FEof(int number) {
  ClearDosError();
  OpenFile* f = Lookup(number);
  if (!f) {
    return true;
  }
  // Looks ahead by really reading, so a read error also answers true; DosError tells it from a
  // plain end of file.
  return !FillBuffer(*f);
}

std::int64_t FLof(int number) {
  ClearDosError();
  OpenFile* f = Lookup(number);
  if (!f) {
    return 0;
  }
  struct stat st {};
  if (::fstat(f->fd, &st) != 0) {
    FailErrno({});
    return 0;
  }
  return st.st_size;
}

void FSeek(int number, std::int64_t offset) {
  ClearDosError();
  OpenFile* f = Lookup(number);
  if (!f) {
    return;
  }
  if (offset < 0) {
    Fail(DOSERR_INVALID_PARAMETER);
    return;
  }
  // A position beyond the end is accepted. Reads there find nothing, while a write extends the
  // file and leaves a gap that reads as zero bytes.
  f->position = offset;
}

std::string FGet(int number, std::size_t bufferLength) {
  ClearDosError();
  OpenFile* f = Lookup(number);
  if (!f) {
    return {};
  }
  std::string out(bufferLength, '\0');
  std::size_t got = 0;
  while (got < bufferLength) {
    // Reads past the line buffer, straight from the file. Short reads are added up until the
    // length or the end of the file is reached.
    const ssize_t n = ::pread(f->fd, out.data() + got, bufferLength - got,
                              f->position + static_cast<std::int64_t>(got));
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      FailErrno({});
      return {};
    }
    if (n == 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  // Fewer bytes than asked for, even none, is not an error; the caller sees it from the size.
  out.resize(got);
  f->position += static_cast<std::int64_t>(got);
  return out;
}

std::string ReadFileBytes(const std::string& file) {
  ClearDosError();
  g_wholeFile = {FileStep::Open, 0};
  const std::string path = ResolvePath(file);
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    FailErrno(path);
    return {};
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    Fail(DOSERR_ACCESS);
    return {};
  }
  std::string out;
  // Room for the whole file at once: a large profile is then read without
  // growing (and copying) the buffer chunk by chunk.
  if (st.st_size > 0)
    out.reserve(static_cast<std::size_t>(st.st_size));
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      g_wholeFile.step = FileStep::Read;
      // Must come before the close below, which may overwrite errno.
      FailErrno(path);
      ::close(fd);
      return {};
    }
    if (n == 0) {
      break;
    }
    out.append(chunk.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

void RewriteFile(const std::string& file, std::string_view bytes) {
  ClearDosError();
  g_wholeFile = {FileStep::Create, 0};
  const std::string path = ResolvePath(file);
  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) {
    Fail(DOSERR_ACCESS);
    return;
  }
  // A read-only file stays as it is, even in a writable directory.
  if (existed && ::access(path.c_str(), W_OK) != 0) {
    FailErrno(path);
    return;
  }
  std::string temp = path + ".kelt-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    FailErrno(path);
    return;
  }
  mode_t mode = old.st_mode & 07777;
  if (!existed) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0;
  if (ok) {
    g_wholeFile.step = FileStep::Write;
    ok = WriteAll(fd, bytes.data(), bytes.size(), &g_wholeFile.written);
  }
  if (ok) {
    // Flushing, closing and renaming finish the new file.
    g_wholeFile.step = FileStep::Close;
    ok = ::fsync(fd) == 0;
  }
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    FailWith(err, path);
    return;
  }
  SyncParent(path);
}

FileStep FailedFileStep() {
  return g_wholeFile.step;
}

std::size_t FailedWriteOffset() {
  return g_wholeFile.written;
}

void FCOPY(const std::string& source, const std::string& target,
           int& errorNumber) {
  // The whole source is held in memory. A failed read skips the rewrite, so the target is not
  // touched.
  const std::string bytes = ReadFileBytes(source);
  if (!DosError()) {
    RewriteFile(target, bytes);
  }
  errorNumber = WhichError();
}

void KillFile(const std::string& file) {
  ClearDosError();
  const std::string path = ResolvePath(file);
  if (::unlink(path.c_str()) != 0) {
    FailErrno(path);
  }
}

// --- copies, links and trees -------------------------------------------------

namespace {

// The copy's bytes when the file system cannot clone: the kernel copies
// them (copy_file_range) where it can, else they pass through a buffer.
// False with errno set and the step noted when it fails.
bool CopyBytes(int in, int out, std::int64_t& bytes) {
  bool kernelCopies = true;
  while (kernelCopies) {
    const ssize_t n =
        ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
    if (n > 0) {
      bytes += n;
      continue;
    }
    if (n == 0)
      return true;
    if (errno == EINTR)
      continue;
    // Not between these files (another file system, an old kernel, a
    // special file): copied by hand, from where the kernel stopped.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL &&
        errno != EOPNOTSUPP)
      return false;
    kernelCopies = false;
  }
  std::string buffer(kReadChunk, '\0');
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      g_wholeFile.step = FileStep::Read;
      return false;
    }
    if (got == 0)
      return true;
    if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got)))
      return false;
    bytes += got;
  }
}

// Removes the entry; a directory with what it holds, a link as itself.
bool RemoveEntry(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (status.type() == fs::file_type::not_found)
    return true;
  if (ec) {
    FailWith(ec.value(), path.string());
    return false;
  }
  // symlink_status names a link as a link: only a real directory is
  // entered, so the walk never leaves the tree.
  if (status.type() == fs::file_type::directory) {
    for (fs::directory_iterator it(path, ec), end; !ec && it != end;
         it.increment(ec))
      if (!RemoveEntry(it->path()))
        return false;
    if (ec) {
      FailWith(ec.value(), path.string());
      return false;
    }
  }
  if (!fs::remove(path, ec) && ec) {
    FailWith(ec.value(), path.string());
    return false;
  }
  return true;
}

} // namespace

CopyDone CloneFile(const std::string& source, const std::string& target,
                   bool sync) {
  ClearDosError();
  g_wholeFile = {FileStep::Open, 0};
  CopyDone done;
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    FailErrno(source);
    return done;
  }
  struct stat info {};
  if (::fstat(in, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int err = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(in);
    FailWith(err, source);
    return done;
  }
  // A link in the target's place is replaced, never written through.
  g_wholeFile.step = FileStep::Create;
  struct stat there {};
  if (::lstat(target.c_str(), &there) == 0 && S_ISLNK(there.st_mode))
    ::unlink(target.c_str());
  const int out = ::open(target.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                         info.st_mode & 0777);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    FailWith(err, target);
    return done;
  }
  g_wholeFile.step = FileStep::Write;
  done.cloned = ::ioctl(out, FICLONE, in) == 0;
  bool ok = done.cloned || CopyBytes(in, out, done.bytesCopied);
  int err = ok ? 0 : errno;
  if (ok && sync) {
    g_wholeFile.step = FileStep::Close;
    ok = ::fsync(out) == 0;
    err = ok ? 0 : errno;
  }
  if (::close(out) != 0 && ok) {
    g_wholeFile.step = FileStep::Close;
    ok = false;
    err = errno;
  }
  ::close(in);
  if (!ok) {
    ::unlink(target.c_str());
    FailWith(err, g_wholeFile.step == FileStep::Read ? source : target);
    done = {};
  }
  return done;
}

void HardLink(const std::string& existing, const std::string& newName) {
  ClearDosError();
  if (::link(existing.c_str(), newName.c_str()) != 0)
    FailErrno(newName);
}

void RenameFile(const std::string& from, const std::string& to) {
  ClearDosError();
  if (::rename(from.c_str(), to.c_str()) != 0) {
    FailErrno(to);
    return;
  }
  SyncParent(to);
}

void SyncFile(const std::string& file) {
  ClearDosError();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    FailErrno(file);
    return;
  }
  const bool ok = ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  if (!ok)
    FailWith(err, file);
}

void SyncDirectory(const std::string& directory) {
  ClearDosError();
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    FailErrno(directory);
    return;
  }
  const bool ok = ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  if (!ok)
    FailWith(err, directory);
}

void MakeDirectories(const std::string& path) {
  ClearDosError();
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec)
    FailWith(ec.value(), path);
}

void RemoveTree(const std::string& path) {
  ClearDosError();
  RemoveEntry(path);
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void ReadFileChunks(const std::string& file,
                    const std::function<void(std::string_view)>& take) {
  ClearDosError();
  g_wholeFile = {FileStep::Open, 0};
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    FailErrno(file);
    return;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // One buffer per thread for every file: a fresh one would be mapped and
  // its pages faulted in for each file.
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  thread_local const std::unique_ptr<char[]> buffer(new char[kChunk]);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), kChunk);
    if (n == 0)
      break;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      g_wholeFile.step = FileStep::Read;
      FailErrno(file);
      break;
    }
    take(std::string_view(buffer.get(), static_cast<std::size_t>(n)));
  }
  ::close(fd);
}

void CDir(const std::string& path) {
  ClearDosError();
  const std::string p = ResolvePath(path);
  if (p.empty() || ::chdir(p.c_str()) != 0) {
    // For a directory change a missing last component is a missing path too, so ENOENT gives 76
    // here, where DosErrorFromErrno could give 53.
    Fail(p.empty() || errno == ENOENT ? DOSERR_PATH_NOT_FOUND
                                      : DosErrorFromErrno(errno, p));
  }
}

int GetDrive() {
  ClearDosError();
  return 'C';
}

std::string GetDir(int /*drive*/) {
  ClearDosError();
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  if (ec) {
    Fail(DosErrorFromErrno(ec.value(), {}));
    return {};
  }
  return cwd.string();
}

// --- texts
// --------------------------------------------------------------------

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    // Folds the same 26 letters as UpperCase, so ResolvePath and NameResolver agree on which names
    // match.
    const auto la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
    const auto lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
    if (la != lb) {
      return false;
    }
  }
  return true;
}

std::string ParseString(int& position, const std::string& text,
                        const std::string& delimiter) {
  // One past the end is valid: it is the empty token after a closing delimiter. "a,b," yields "a",
  // "b" and "", with the position going 3, 5, 0.
  if (position < 1 || static_cast<std::size_t>(position) > text.size() + 1) {
    position = 0;
    return {};
  }
  const std::size_t from = static_cast<std::size_t>(position) - 1;
  // An empty delimiter would be found at once and never move the position, so the rest of the text
  // is one token.
  const std::size_t at =
      delimiter.empty() ? std::string::npos : text.find(delimiter, from);
  if (at == std::string::npos) {
    position = 0;
    return text.substr(from);
  }
  position = static_cast<int>(at + delimiter.size()) + 1;
  return text.substr(from, at - from);
}

namespace {

// How often a byte tends to occur in text files: blanks and lower-case
// letters most, then digits, upper case, and punctuation least.
int Commonness(unsigned char c) {
  if (c == ' ')
    return 4;
  if (c >= 'a' && c <= 'z')
    return 3;
  if (c >= '0' && c <= '9')
    return 2;
  if (c >= 'A' && c <= 'Z')
    return 1;
  return 0;
}

// First occurrence of a non-empty needle. Short needles are found by
// scanning (memchr) for their least common byte and comparing around it,
// which runs at memory speed on logs where the first byte is frequent.
const char* FindBytes(std::string_view hay, std::string_view needle) {
  // Must come first: the pointer bounds below assume that the needle fits.
  if (needle.size() > hay.size())
    return nullptr;
  if (needle.size() > 64) {
    const std::size_t at = hay.find(needle);
    return at == std::string_view::npos ? nullptr : hay.data() + at;
  }
  // Ties keep the earliest byte. In "error: 7" the colon at index 5 is the rarest, so the scan
  // looks for colons rather than for each "e".
  std::size_t pivot = 0;
  for (std::size_t i = 1; i < needle.size(); ++i)
    if (Commonness(static_cast<unsigned char>(needle[i])) <
        Commonness(static_cast<unsigned char>(needle[pivot])))
      pivot = i;
  const char key = needle[pivot];
  const char* const end = hay.data() + hay.size();
  // Candidates have their pivot byte at [pivot, size - needle + pivot].
  const char* scan = hay.data() + pivot;
  // With 10 bytes, a needle of 4 and pivot 1, the scan runs over offsets 1 to 7, which are the
  // starts 0 to 6; memcmp thus stays inside the text.
  const char* const last = end - (needle.size() - pivot);
  while (scan <= last) {
    const void* found =
        std::memchr(scan, key, static_cast<std::size_t>(last - scan) + 1);
    if (found == nullptr)
      return nullptr;
    const char* candidate = static_cast<const char*>(found) - pivot;
    if (std::memcmp(candidate, needle.data(), needle.size()) == 0)
      return candidate;
    // Moves on by one byte only, since a match may overlap the rejected candidate.
    scan = static_cast<const char*>(found) + 1;
  }
  return nullptr;
}

} // namespace

std::int64_t QInStr2(std::int64_t start, std::string_view text,
                     std::string_view search) {
  if (start < 1) {
    start = 1;
  }
  // A start one past the end is let through, so an empty search there returns start itself.
  if (static_cast<std::size_t>(start) > text.size() + 1) {
    return 0;
  }
  const auto from = static_cast<std::size_t>(start) - 1;
  if (search.empty()) {
    return start;
  }
  const char* hit = FindBytes(text.substr(from), search);
  // The distance is taken from the whole text, so from is not added again: "a" in "abcabc" from 2
  // is found at offset 3 and returns 4.
  return hit == nullptr ? 0 : static_cast<std::int64_t>(hit - text.data()) + 1;
}

void SortStr(std::vector<std::string>& list, std::size_t first,
             std::size_t count, int /*direction*/) {
  if (first >= list.size()) {
    return;
  }
  const std::size_t n = std::min(count, list.size() - first);
  // Compares byte values, so upper-case letters sort before lower-case ones.
  std::sort(list.begin() + static_cast<std::ptrdiff_t>(first),
            list.begin() + static_cast<std::ptrdiff_t>(first + n));
}

void Find2(const std::vector<std::string>& list, std::size_t first, int& count,
           const std::string& search) {
  const std::size_t n =
      count > 0 && first < list.size()
          ? std::min(static_cast<std::size_t>(count), list.size() - first)
          : 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (list[first + i].find(search) != std::string::npos) {
      // Counted from first, not from the start of the list: with first 5, a hit in element 7 gives
      // 2.
      count = static_cast<int>(i);
      return;
    }
  }
  count = -1;
}

std::int64_t FileSearch(const std::string& file, const std::string& text,
                        std::int64_t start) {
  // The file is read in blocks of 4096 bytes, each following block starting
  // the text's length before the end of the previous one so that a text
  // across a boundary is found. 16 consecutive blocks are read and searched
  // together: the first position found is the same as block by block, and a
  // large log costs one read per 64 KiB (which stays in the cache) instead
  // of one per block.
  constexpr std::int64_t kBlock = 4096;
  constexpr std::int64_t kBlocksPerRead = 16;
  const int number = FreeFile();
  // When no number is free this gets 0 and fails, which ends in the same -1 as a file that does
  // not open.
  FOpens(file, number);
  if (DosError()) {
    return -1;
  }
  const std::int64_t length = FLof(number);
  const auto textLength = static_cast<std::int64_t>(text.size());
  // Reads must be longer than the text so that each step moves forward.
  const std::int64_t span = std::max(kBlock * kBlocksPerRead, 2 * textLength);
  std::int64_t result = 0;
  std::int64_t position = std::max<std::int64_t>(start, 1) - 1;
  // An empty text is never searched for and gives 0; the loop also ends once fewer bytes remain
  // than the text has.
  while (!text.empty() && position + textLength <= length) {
    FSeek(number, position);
    const std::string bytes = FGet(number, static_cast<std::size_t>(span));
    if (DosError() || bytes.empty()) {
      break;
    }
    const std::int64_t at = QInStr2(1, bytes, text);
    if (at > 0) {
      // A 0-based position plus a 1-based hit is again 1-based: 65530 and 3 give 65533.
      result = position + at;
      break;
    }
    const auto got = static_cast<std::int64_t>(bytes.size());
    if (position + got >= length) {
      break;
    }
    // With a text of 6 bytes, a first read of 65536 is followed by one from 65530. Reads span at
    // least twice the text's length, so a full one moves forward.
    position += got - textLength;
  }
  FClose(number);
  // Past the opening, the result alone answers the caller, so no error from reading or closing is
  // left for the next check.
  ClearDosError();
  return result;
}

} // namespace kelt
