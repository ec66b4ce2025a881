// What KELT keeps of a file to tell later whether its content changed: its
// path, size, modification time at full resolution and a content hash
// (XXH3, 64 bits), with the moment the facts were taken. Size and time are
// the fast check; the hash decides when they differ, and whenever the time
// cannot be trusted: a stamp that is not well before the moment it was
// read (a later edit within the same tick of a coarse clock, such as the
// 2-second stamps of FAT file systems, would keep it) or lies in the future.
//
// This is the one rule of "did this file change" for the flow; the update
// of the board and the adoption of files made outside KELT both use it.
#pragma once

#include "core/RunObserver.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelt::flow {

struct FileFacts {
  std::string path;
  bool exists = false;
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0; // nanoseconds since the epoch
  std::optional<std::uint64_t> hash;
  // The SHA-256 of the bytes (lower-case hex), where a statement of what
  // made a product needs it: taken with the hash, from the same read.
  std::optional<std::string> sha256;
  std::int64_t takenNs = 0; // when these facts were read
  // The tool that read, ran or looked for it, where its run was observed.
  std::string by;
  bool operator==(const FileFacts&) const = default;
};

// How far before the reading a stamp must lie to be trusted on its own:
// above the coarsest stamps in use (2 seconds) with room for rounding up.
inline constexpr std::int64_t kStampTrustNs = 3'000'000'000;

// The file's size and time, no hash; exists is false when it is not a
// regular file.
FileFacts StatFacts(const std::string& path);

// The XXH3 hash of the file's bytes; std::nullopt when it cannot be read.
std::optional<std::uint64_t> HashFile(const std::string& path);

// StatFacts with the hash, and the SHA-256 too when asked for.
FileFacts TakeFacts(const std::string& path, bool withSha256 = false);

// Both digests of the file's bytes from one read; both std::nullopt when
// it cannot be read.
struct FileDigests {
  std::optional<std::uint64_t> hash;
  std::optional<std::string> sha256;
};
FileDigests DigestFile(const std::string& path);

// Fills hash and SHA-256 of each existing file given, several files at a
// time (at the disk's or the memory's speed over thousands of inputs).
void DigestAll(const std::vector<FileFacts*>& files);

// "0123456789abcdef".
std::string HashText(std::uint64_t hash);
std::optional<std::uint64_t> HashFromText(const std::string& text);

enum class Change {
  Same,       // the bytes are those recorded
  Changed,    // other bytes (or size)
  Missing,    // recorded as existing, gone now
  Appeared,   // recorded as missing, there now
  Unreadable, // there, but its bytes cannot be read to be compared
};

struct Comparison {
  Change change = Change::Same;
  bool hashed = false; // the hash had to decide
  FileFacts now;       // what the file is now (with the hash when hashed)
};

// Hashes of files already read in one judgement, by path, size and time:
// a file that is the input of several steps is read once.
class HashMemo {
public:
  std::optional<std::uint64_t> Hash(const FileFacts& facts);
  // Reads the files not known yet, several at a time, so that a judgement
  // over many files (all touched, none changed) reads at the disk's or the
  // memory's speed.
  void HashAll(const std::vector<FileFacts>& files);
  // Bytes read so far.
  std::uint64_t BytesHashed() const { return m_bytes; }

private:
  std::map<std::string, std::pair<FileFacts, std::optional<std::uint64_t>>>
      m_known;
  std::uint64_t m_bytes = 0;
};

// Compares the file as it is now with the recorded facts.
Comparison CompareWithRecord(const FileFacts& recorded,
                             HashMemo* memo = nullptr);
// The same with the file's stat already taken (StatFacts of the path).
Comparison CompareFacts(const FileFacts& recorded, FileFacts now,
                        HashMemo* memo = nullptr);

// True when recorded size and time alone may vouch for unchanged bytes.
bool StampTrusted(const FileFacts& recorded);

std::int64_t NowNs();
std::int64_t ToNs(RunClock::time_point t);
RunClock::time_point FromNs(std::int64_t ns);

} // namespace kelt::flow
