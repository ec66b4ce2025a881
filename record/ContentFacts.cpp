// File facts over stat(2) and the XXH3 streaming hash of libxxhash.
#include "ContentFacts.h"

#include "core/FileLayer.h"

#include <openssl/evp.h>

#include <sys/stat.h>
#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace kelt::flow {
namespace {

// Files read at once by HashAll.
constexpr unsigned kHashWorkers = 4;

// Owns one streaming state of the hash. Creation can fail and leave state null, so users test it
// before the first call; freeing null does no harm. Copying is deleted because two owners would
// free the same state twice.
struct HashState {
  XXH3_state_t* state = XXH3_createState();
  ~HashState() { XXH3_freeState(state); }
  HashState() = default;
  HashState(const HashState&) = delete;
  HashState& operator=(const HashState&) = delete;
};

} // namespace

std::int64_t NowNs() {
  return ToNs(RunClock::now());
}

std::int64_t ToNs(RunClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             t.time_since_epoch())
      .count();
}

// The cast cuts toward zero to RunClock's own tick, so where that is coarser than a nanosecond, a
// value sent through here and back through ToNs can lose its last digits.
RunClock::time_point FromNs(std::int64_t ns) {
  return RunClock::time_point(std::chrono::duration_cast<RunClock::duration>(
      std::chrono::nanoseconds(ns)));
}

FileFacts StatFacts(const std::string& path) {
  FileFacts facts;
  facts.path = path;
  // Taken before the stat: a write that slips in between gets a stamp near or after this moment,
  // which StampTrusted then refuses. Read afterwards, the moment could make such a stamp look
  // older than it is.
  facts.takenNs = NowNs();
  struct stat st {};
  // A missing file, a failed stat and a directory all end here, with exists false and size and
  // time zero. A symbolic link is judged by its target.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return facts;
  facts.exists = true;
  facts.size = static_cast<std::uint64_t>(st.st_size);
  // Widened to 64 bits before multiplying; 5 s and 20 ns give 5,000,000,020.
  facts.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                  st.st_mtim.tv_nsec;
  return facts;
}

std::optional<std::uint64_t> HashFile(const std::string& path) {
  HashState hash;
  if (hash.state == nullptr || XXH3_64bits_reset(hash.state) == XXH_ERROR)
    return std::nullopt;
  ReadFileChunks(path, [&](std::string_view bytes) {
    XXH3_64bits_update(hash.state, bytes.data(), bytes.size());
  });
  // A file that cannot be read has no digest; the caller says so.
  const bool read = !DosError();
  // Cleared so that later code testing DosError() does not take this failure for its own; the
  // empty result carries it instead.
  ClearDosError();
  if (!read)
    return std::nullopt;
  return XXH3_64bits_digest(hash.state);
}

// A file that exists but cannot be read comes back with exists true and no digest, so callers must
// test the hash separately.
FileFacts TakeFacts(const std::string& path, bool withSha256) {
  FileFacts facts = StatFacts(path);
  if (!facts.exists)
    return facts;
  if (!withSha256) {
    facts.hash = HashFile(path);
    return facts;
  }
  FileDigests digests = DigestFile(path);
  facts.hash = digests.hash;
  facts.sha256 = std::move(digests.sha256);
  return facts;
}

// All or nothing: a failure of the setup, the read or either end of the SHA-256 leaves both
// digests empty, never one without the other.
FileDigests DigestFile(const std::string& path) {
  HashState hash;
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> sha(EVP_MD_CTX_new(),
                                                         &EVP_MD_CTX_free);
  if (hash.state == nullptr || XXH3_64bits_reset(hash.state) == XXH_ERROR ||
      !sha || EVP_DigestInit_ex(sha.get(), EVP_sha256(), nullptr) != 1)
    return {};
  // The callback returns nothing that could report a failed update, so the failure is remembered
  // here and checked after the read; once false, no more bytes go to the SHA-256.
  bool fed = true;
  ReadFileChunks(path, [&](std::string_view bytes) {
    XXH3_64bits_update(hash.state, bytes.data(), bytes.size());
    fed = fed && EVP_DigestUpdate(sha.get(), bytes.data(), bytes.size()) == 1;
  });
  const bool read = !DosError();
  ClearDosError();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (!read || !fed || EVP_DigestFinal_ex(sha.get(), digest, &length) != 1)
    return {};
  static const char* const kDigits = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  // High half first: byte 0xA7 becomes "a7", and the 32 bytes of a SHA-256 become 64 characters.
  for (unsigned i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return {XXH3_64bits_digest(hash.state), std::move(hex)};
}

// The pointers must stay valid until the return, and no object may be listed twice, since two
// workers could then write to it at once.
void DigestAll(const std::vector<FileFacts*>& files) {
  std::vector<FileFacts*> wanted;
  for (FileFacts* f : files)
    if (f->exists)
      wanted.push_back(f);
  std::atomic<std::size_t> next{0};
  // Fewer than 16 files are read on the calling thread. Otherwise 8 cores give 4 workers, and a
  // core count reported as 0 (unknown) is raised to 1.
  const unsigned workers =
      wanted.size() < 16
          ? 1u
          : std::clamp(std::thread::hardware_concurrency(), 1u, kHashWorkers);
  auto work = [&] {
    // The atomic counter hands each index to one worker, so the results need no lock.
    for (std::size_t i = next++; i < wanted.size(); i = next++) {
      FileDigests d = DigestFile(wanted[i]->path);
      wanted[i]->hash = d.hash;
      wanted[i]->sha256 = std::move(d.sha256);
    }
  };
  if (workers == 1) {
    work();
    return;
  }
  // Declared last, so destroyed first: the threads are joined before the counter and list they use
  // go away.
  std::vector<std::jthread> threads;
  for (unsigned w = 0; w < workers; ++w)
    threads.emplace_back(work);
}

// Padded with zeros to 16 digits, the length HashFromText insists on: 255 becomes
// "00000000000000ff". The 17th character is the closing null.
std::string HashText(std::uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(hash));
  return text;
}

std::optional<std::uint64_t> HashFromText(const std::string& text) {
  if (text.size() != 16)
    return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    if (digit < 0)
      return std::nullopt;
    // Each digit moves the value up four bits: "1f" at the end adds 1, then 1 * 16 + 15 = 31.
    // Sixteen digits fill the 64 bits exactly, so nothing is shifted out.
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

// A failed read is remembered too: the same path, size and time give the empty result again
// without another try. A new size or time replaces the entry.
std::optional<std::uint64_t> HashMemo::Hash(const FileFacts& facts) {
  const auto it = m_known.find(facts.path);
  if (it != m_known.end() && it->second.first.size == facts.size &&
      it->second.first.mtimeNs == facts.mtimeNs)
    return it->second.second;
  const std::optional<std::uint64_t> hash = HashFile(facts.path);
  m_bytes += facts.size;
  m_known[facts.path] = {facts, hash};
  return hash;
}

void HashMemo::HashAll(const std::vector<FileFacts>& files) {
  std::vector<const FileFacts*> wanted;
  for (const FileFacts& f : files) {
    const auto it = m_known.find(f.path);
    if (f.exists && (it == m_known.end() || it->second.first.size != f.size ||
                     it->second.first.mtimeNs != f.mtimeNs))
      wanted.push_back(&f);
  }
  // A few files are read as they come.
  constexpr std::size_t kAlone = 16;
  // Nothing is lost by returning: Hash reads these files when they are asked for.
  if (wanted.size() < kAlone)
    return;
  std::vector<std::optional<std::uint64_t>> hashes(wanted.size());
  std::atomic<std::size_t> next{0};
  const unsigned workers =
      std::clamp(std::thread::hardware_concurrency(), 1u, kHashWorkers);
  {
    // This inner scope joins the threads before m_known is filled. Workers write only their own
    // slot of hashes; the map has no lock and is changed by the calling thread alone.
    std::vector<std::jthread> threads;
    for (unsigned w = 0; w < workers; ++w)
      threads.emplace_back([&] {
        for (std::size_t i = next++; i < wanted.size(); i = next++)
          hashes[i] = HashFile(wanted[i]->path);
      });
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    m_bytes += wanted[i]->size;
    m_known[wanted[i]->path] = {*wanted[i], hashes[i]};
  }
}

bool StampTrusted(const FileFacts& recorded) {
  // With the margin of 3 s, a stamp of 10 s read at 13 s is trusted, one read at 12.9 s is not. A
  // stamp in the future fails the same test.
  return recorded.mtimeNs + kStampTrustNs <= recorded.takenNs;
}

Comparison CompareWithRecord(const FileFacts& recorded, HashMemo* memo) {
  return CompareFacts(recorded, StatFacts(recorded.path), memo);
}

// Goes from cheap to costly: existence, size, stamp, and the bytes only when these leave the
// question open. A file merely touched, with the same size and a new time, is hashed and still
// comes out as Same.
Comparison CompareFacts(const FileFacts& recorded, FileFacts now,
                        HashMemo* memo) {
  Comparison out;
  out.now = std::move(now);
  if (!out.now.exists) {
    out.change = recorded.exists ? Change::Missing : Change::Same;
    return out;
  }
  if (!recorded.exists) {
    out.change = Change::Appeared;
    return out;
  }
  if (out.now.size != recorded.size) {
    out.change = Change::Changed;
    return out;
  }
  if (out.now.mtimeNs == recorded.mtimeNs && StampTrusted(recorded)) {
    // The recorded hash is carried over unread, and change keeps its default, Same.
    out.now.hash = recorded.hash;
    return out;
  }
  out.hashed = true;
  // Without a memo the file is read on each call. If the record holds no hash, a readable file
  // that gets this far counts as Changed.
  out.now.hash = memo != nullptr ? memo->Hash(out.now) : HashFile(out.now.path);
  // A file that cannot be read is not known to have changed: it is said
  // as it is.
  out.change = !out.now.hash ? Change::Unreadable
               : recorded.hash && *out.now.hash == *recorded.hash
                   ? Change::Same
                   : Change::Changed;
  return out;
}

} // namespace kelt::flow
