// The file and text utility layer every module uses for file access, text
// parsing and sorting. It never throws and never shows anything: each call
// sets a process-wide error state (DosError / WhichError, numbered like the
// DOS error table) that the caller checks with CheckDosError.
//
// Names are matched without regard to case, as on the DOS file system: an
// existing file is used under its own spelling, a new one gets the given
// spelling. Paths use the native separator; JoinPath builds them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kelt {

// DOS error numbers the layer sets.
inline constexpr int DOSERR_BAD_HANDLE = 52;
inline constexpr int DOSERR_FILE_NOT_FOUND = 53;
inline constexpr int DOSERR_IO = 57;
inline constexpr int DOSERR_EXISTS = 58;
inline constexpr int DOSERR_DISK_FULL = 61;
inline constexpr int DOSERR_PAST_EOF = 62;
inline constexpr int DOSERR_BAD_NAME = 64;
inline constexpr int DOSERR_PERMISSION = 70;
inline constexpr int DOSERR_ACCESS = 75;
inline constexpr int DOSERR_PATH_NOT_FOUND = 76;
inline constexpr int DOSERR_TOO_MANY_HANDLES = 78;
inline constexpr int DOSERR_INVALID_PARAMETER = 82;

// Error state of the last call.
bool DosError();
int WhichError();
// Sets the error state by hand (the layer's own calls do this themselves).
void SetDosError(int number);
void ClearDosError();
// The system's description of the failure the last call met ("No such file
// or directory"), for texts that name it; empty when it met none or its
// error came from no system call.
std::string LastErrorText();
// The DOS number for a C errno value (missing file 53, missing directory 76,
// no permission or read-only 70, disk full 61, ...).
int DosErrorFromErrno(int errnoValue, const std::string& path);

// --- names ----------------------------------------------------------------
std::string JoinPath(const std::string& directory, const std::string& name);
// The on-disk spelling of a path whose components may differ in case; when a
// component does not exist, the rest is kept as given.
std::string ResolvePath(const std::string& path);
// ResolvePath for many names in a few directories: each directory is listed
// once, on first need, and the listing kept while the value lives (so a
// file made meanwhile is not seen by it).
class NameResolver {
public:
  std::string Resolve(const std::string& path);

private:
  std::map<std::string, std::map<std::string, std::string>> m_listings;
};

// --- files ----------------------------------------------------------------
bool Exist(const std::string& file);
// True when the path names an existing directory (any case).
bool IsDirectory(const std::string& path);
void FCreate(const std::string& file);
// The lowest file number not in use (from 1).
int FreeFile();
void FOpens(const std::string& file, int number);
void FClose(int number);
void FPut(int number, std::string_view text);
// Next line without its line end (CR LF, LF or CR alone), at most
// bufferLength bytes; the rest of a longer line is skipped.
std::string FLInput(int number, int bufferLength);
bool FEof(int number);
std::int64_t FLof(int number);
void FSeek(int number, std::int64_t offset);
// Reads up to bufferLength bytes from the current position.
std::string FGet(int number, std::size_t bufferLength);
// Copies source to target (replacing it atomically); errorNumber gets the
// DOS number or 0.
void FCOPY(const std::string& source, const std::string& target,
           int& errorNumber);
void KillFile(const std::string& file);
void CDir(const std::string& path);
// Current drive letter code ('C' = 67). POSIX has no drives: the code of the
// first letter of the current directory's volume is 'C' by convention.
int GetDrive();
std::string GetDir(int drive);

// Whole-file helpers on top of the same error state. ReadFileBytes returns
// the exact bytes; RewriteFile writes a temporary file beside the target and
// renames it over, so a failure leaves the old file whole.
std::string ReadFileBytes(const std::string& file);
void RewriteFile(const std::string& file, std::string_view bytes);
// The step at which the last ReadFileBytes (Open, Read) or RewriteFile
// (Create, Write, Close: flushing, closing and renaming) call failed, so its
// caller can name the step in its check text; for a failed write, how many
// bytes of the new content were written before it.
enum class FileStep { Open, Read, Create, Write, Close };
FileStep FailedFileStep();
std::size_t FailedWriteOffset();

// --- copies, links and trees ------------------------------------------------
// These take paths as given (they come from listings), and none follows a
// symbolic link in the place it writes or removes: a link there is
// replaced or removed itself, never what it points to, so nothing outside
// the tree worked on is touched.

// How CloneFile made its copy.
struct CopyDone {
  bool cloned = false;          // the blocks are shared with the source
  std::int64_t bytesCopied = 0; // bytes that were copied otherwise
};
// Makes target a new file with source's bytes and permission bits: cloned
// where the file system shares blocks (FICLONE), else copied by the kernel
// (copy_file_range), else read and written. sync: flushed to disk before
// it counts as made. On failure no target is left, and FailedFileStep
// says where it stopped (Open, Read: the source; Create, Write, Close: the
// target).
CopyDone CloneFile(const std::string& source, const std::string& target,
                   bool sync = false);
// Gives an existing file a second name (fails across file systems).
void HardLink(const std::string& existing, const std::string& newName);
// Renames over an existing target and flushes the directory, so the new
// name outlives a crash.
void RenameFile(const std::string& from, const std::string& to);
// Flushes a file written, or a directory whose names changed, to disk.
void SyncFile(const std::string& file);
void SyncDirectory(const std::string& directory);
// Makes the directory and those missing above it.
void MakeDirectories(const std::string& path);
// Removes the file, or the directory with everything in it; a missing path
// is no error. A link met on the way is removed itself.
void RemoveTree(const std::string& path);
// True when the path itself is a symbolic link.
bool IsLink(const std::string& path);
// Hands the file's bytes to `take` in pieces, in order, without holding
// the whole file.
void ReadFileChunks(const std::string& file,
                    const std::function<void(std::string_view)>& take);

// --- texts ----------------------------------------------------------------
// True when both texts are equal but for the case of ASCII letters, the rule
// DOS file names and profile section and key names follow.
bool SameLetters(std::string_view a, std::string_view b);
// The text with its ASCII letters upper- or lower-cased; other bytes kept,
// so Windows-ANSI texts stay as they are.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// Token from the 1-based position up to the next delimiter; the position
// moves past the delimiter, and becomes 0 after the last token.
std::string ParseString(int& position, const std::string& text,
                        const std::string& delimiter);
// 1-based position of search in text at or after start; 0 when absent.
// Letters match only in the same case.
std::int64_t QInStr2(std::int64_t start, std::string_view text,
                     std::string_view search);
// Sorts count texts from first, ascending (direction 0).
void SortStr(std::vector<std::string>& list, std::size_t first,
             std::size_t count, int direction = 0);
// Sorts count records from first, ascending by an integer member.
template <typename Record>
void SortT(std::vector<Record>& list, std::size_t first, std::size_t count,
           int direction, std::function<long long(const Record&)> member);
// count in: number of elements; out: 0-based position of the first element
// that contains search, or -1.
void Find2(const std::vector<std::string>& list, std::size_t first, int& count,
           const std::string& search);

// 1-based byte position of text in file at or after start; 0 when absent
// (also for a start beyond the end), -1 when the file cannot be opened.
std::int64_t FileSearch(const std::string& file, const std::string& text,
                        std::int64_t start);

} // namespace kelt

#include "FileLayerSort.inl"
