// An action record: what one good run of a cacheable step left, as the
// result cache keeps it under ac/<key>. Its text is versioned and
// canonical: one record has exactly one text (products in byte order of
// their names, no optional spacing), and a text that is not the one its
// record would be written as is refused, so equal records are equal bytes
// and a record read is the record written.
//
//   KELT action record 2
//   made-at 2027-01-03T18:02:00Z
//   made-by 3.0
//   reproducible yes
//   errors 0
//   warnings 2
//   log <sha256> <size>[ <project-relative name>]
//   product <sha256> <size> <project-relative name>   (zero or more)
//   key <byte count>
//   <the key text, that many bytes>
//   facts <byte count>
//   <the run's facts text, that many bytes>
//   end
//
// Lines end with CR LF; the two texts are taken by their byte counts, so
// they may hold any bytes, line ends included.
#pragma once

#include "cache/ResultStore.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelt::cache {

// Bump whenever the text above changes in any way.
inline constexpr int kActionRecordVersion = 2;

struct CachedProduct {
  // Relative to the project, "/" between its parts; never absolute, never
  // "." or "..", no control characters.
  std::string name;
  BlobRef blob;

  bool operator==(const CachedProduct&) const = default;
};

struct ActionRecord {
  std::string key;
  std::vector<CachedProduct> products;
  BlobRef log;
  // Where the log is put back in a checkout (a name as products have);
  // empty when the run's log lies outside the project or it had none.
  std::string logName;
  int errors = 0;
  int warnings = 0;
  std::string facts;
  bool reproducible = false;
  // UTC, "YYYY-MM-DDTHH:MM:SSZ".
  std::string madeAt;
  // The KELT version that made it.
  std::string madeBy;

  bool operator==(const ActionRecord&) const = default;
};

// The canonical text; empty with `why` set when the record cannot be
// written (a bad name, digest, time or count).
std::string WriteActionRecord(const ActionRecord& record,
                              std::string* why = nullptr);
// The record of a canonical text of this version; std::nullopt with `why`
// set otherwise.
std::optional<ActionRecord> ReadActionRecord(std::string_view text,
                                             std::string* why = nullptr);

// The address of a record: SHA-256 of its key text.
std::string ActionKeyOf(const ActionRecord& record);
// The blobs a record names (its log and products), each once.
std::vector<BlobRef> BlobsOf(const ActionRecord& record);

} // namespace kelt::cache
