// Writing and reading action records. The reader parses strictly and then
// writes the record again: a text that differs from that is not canonical
// and is refused, which keeps one rule for what a record looks like.
#include "ActionRecord.h"

#include "core/Sha256.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace kelt::cache {
namespace {

// Turns an ActionRecord into text and back. The text is a magic line with the version, named
// fields in a fixed order, one line per product, then the key and facts as byte counts followed by
// raw bytes, and a closing "end". Reading goes through Reader, whose failure flag stays set once
// raised, so a run of fields can be read first and judged later. Check holds the rules for values;
// the reader comes under them too, because it ends by calling the writer.
constexpr std::string_view kEnd = "\r\n";
constexpr std::string_view kMagic = "KELT action record ";

// The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61 there and pass for a
// control character. Bytes from 0x80 up are allowed.
bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
}

// Takes relative names with forward slashes, such as "out/top.bit", and refuses "/top", "out/",
// "a//b", "../top" and anything with a backslash. Spaces are allowed, which is why names stand
// last on their lines.
bool GoodName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/' ||
      HasControl(name) || name.find('\\') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos)
      end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..")
      return false;
    // After the last part this is size + 1, which ends the loop.
    start = end + 1;
  }
  return true;
}

// Compares the shape only, a digit for each 'd' and the literal character elsewhere; the ranges of
// month, day and hour are not looked at.
bool GoodTime(std::string_view t) {
  // YYYY-MM-DDTHH:MM:SSZ
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
  if (t.size() != kShape.size())
    return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (kShape[i] == 'd' ? (t[i] < '0' || t[i] > '9') : t[i] != kShape[i])
      return false;
  }
  return true;
}

std::string BlobText(const BlobRef& blob) {
  return blob.sha256 + " " + std::to_string(blob.size);
}

// Returns an empty string for a good record, else the reason in words. Text that goes on a line of
// its own must be free of control characters, since a CR LF inside it would split the line. The
// key and facts need no such rule because their length is written before them.
std::string Check(const ActionRecord& r) {
  if (!GoodTime(r.madeAt))
    return "the time it was made is not YYYY-MM-DDTHH:MM:SSZ";
  if (r.madeBy.empty() || HasControl(r.madeBy))
    return "the version that made it is empty or holds control characters";
  if (r.errors < 0 || r.warnings < 0)
    return "a count is negative";
  if (!IsDigestText(r.log.sha256) || r.log.size < 0)
    return "the log's digest or size is not valid";
  if (!r.logName.empty() && !GoodName(r.logName))
    return "log name \"" + r.logName + "\" is not project-relative";
  std::set<std::string> names;
  for (const CachedProduct& p : r.products) {
    if (!GoodName(p.name))
      return "product name \"" + p.name + "\" is not project-relative";
    if (!IsDigestText(p.blob.sha256) || p.blob.size < 0)
      return "product " + p.name + " has no valid digest or size";
    // Unique names also leave just one sorted order of the products, so one record has one text.
    if (!names.insert(p.name).second)
      return "product " + p.name + " is named twice";
  }
  return {};
}

// Reads the text piece by piece; every miss sets `bad`.
class Reader {
public:
  explicit Reader(std::string_view text) : m_text(text) {}

  // On a miss the position stays where it was; on success it moves past the CR LF, which is not
  // part of the result.
  std::string_view Line() {
    const std::size_t end = m_text.find(kEnd, m_at);
    if (end == std::string_view::npos) {
      m_bad = true;
      return {};
    }
    std::string_view line = m_text.substr(m_at, end - m_at);
    m_at = end + kEnd.size();
    return line;
  }
  // The rest of a line that must begin with "<word> ".
  std::string_view Field(std::string_view word) {
    const std::string_view line = Line();
    if (line.size() <= word.size() || line.substr(0, word.size()) != word ||
        line[word.size()] != ' ') {
      m_bad = true;
      return {};
    }
    return line.substr(word.size() + 1);
  }
  // Takes the count on trust from the line before, not looking for a line end inside the bytes, so
  // the key may itself span lines: after "key 5" the bytes "a", CR, LF, "bc" come back whole. A CR
  // LF must follow them.
  std::string_view Bytes(std::size_t count) {
    if (m_text.size() - m_at < count + kEnd.size() ||
        m_text.substr(m_at + count, kEnd.size()) != kEnd) {
      m_bad = true;
      return {};
    }
    std::string_view bytes = m_text.substr(m_at, count);
    m_at += count + kEnd.size();
    return bytes;
  }
  // Looks ahead without moving or setting the flag, so the caller can tell a further product line
  // from the key line.
  std::string_view PeekWord() const {
    const std::string_view rest = m_text.substr(m_at);
    return rest.substr(0, rest.find_first_of(" \r"));
  }
  bool AtEnd() const { return m_at == m_text.size(); }
  bool Bad() const { return m_bad; }
  void Fail() { m_bad = true; }

private:
  std::string_view m_text;
  std::size_t m_at = 0;
  bool m_bad = false;
};

// "0" and "42" pass; "", "-1", "007" and "12x" do not, nor does a value too large for the type,
// which from_chars reports as an error.
template <typename Number> bool ParseNumber(std::string_view text, Number& n) {
  // Canonical numbers only: no sign, no leading zeros.
  if (text.empty() || text.front() == '-' ||
      (text.size() > 1 && text.front() == '0'))
    return false;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), n);
  return error == std::errc() && end == text.data() + text.size();
}

// Only splits at the first space and parses the size; whether the digest is valid is left to
// Check.
bool ParseBlob(std::string_view text, BlobRef& blob) {
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos)
    return false;
  blob.sha256 = std::string(text.substr(0, space));
  return ParseNumber(text.substr(space + 1), blob.size);
}

// The digest and size of a log line's rest; its name, where it has one,
// goes to `name`.
std::string_view LogBlobText(std::string_view rest, std::string& name) {
  // For "ab 12 out/run.log" the second space is at 5, giving "ab 12" and the name "out/run.log".
  // With no space at all the inner find gives npos, plus 1 wraps to 0, and the outer find misses
  // as well.
  const std::size_t second = rest.find(' ', rest.find(' ') + 1);
  if (second == std::string_view::npos)
    return rest;
  name = std::string(rest.substr(second + 1));
  return rest.substr(0, second);
}

} // namespace

std::string WriteActionRecord(const ActionRecord& record, std::string* why) {
  // A record that passes gives at least the magic line, so callers can take an empty result as
  // refusal.
  if (std::string problem = Check(record); !problem.empty()) {
    if (why)
      *why = problem;
    return {};
  }
  // Pointers are sorted, leaving the caller's record as it is; the text does not depend on the
  // order in which products were added.
  std::vector<const CachedProduct*> products;
  for (const CachedProduct& p : record.products)
    products.push_back(&p);
  std::sort(products.begin(), products.end(),
            [](const auto* a, const auto* b) { return a->name < b->name; });

  std::string out;
  const auto line = [&out](std::string_view text) {
    out += text;
    out += kEnd;
  };
  line(std::string(kMagic) + std::to_string(kActionRecordVersion));
  line("made-at " + record.madeAt);
  line("made-by " + record.madeBy);
  line(std::string("reproducible ") + (record.reproducible ? "yes" : "no"));
  line("errors " + std::to_string(record.errors));
  line("warnings " + std::to_string(record.warnings));
  line("log " + BlobText(record.log) +
       (record.logName.empty() ? "" : " " + record.logName));
  for (const CachedProduct* p : products)
    line("product " + BlobText(p->blob) + " " + p->name);
  line("key " + std::to_string(record.key.size()));
  line(record.key);
  line("facts " + std::to_string(record.facts.size()));
  line(record.facts);
  line("end");
  return out;
}

std::optional<ActionRecord> ReadActionRecord(std::string_view text,
                                             std::string* why) {
  const auto refuse = [why](std::string problem) {
    if (why)
      *why = std::move(problem);
    return std::nullopt;
  };
  Reader in(text);
  const std::string_view magic = in.Line();
  // A failed Line gives an empty view, which is refused here; past this test the text is long
  // enough for the substr of the version.
  if (magic.substr(0, kMagic.size()) != kMagic)
    return refuse("it is not an action record");
  if (magic.substr(kMagic.size()) != std::to_string(kActionRecordVersion))
    return refuse("its format version " +
                  std::string(magic.substr(kMagic.size())) +
                  " is not the one this KELT reads (" +
                  std::to_string(kActionRecordVersion) + ")");

  ActionRecord r;
  r.madeAt = std::string(in.Field("made-at"));
  r.madeBy = std::string(in.Field("made-by"));
  const std::string_view reproducible = in.Field("reproducible");
  if (reproducible != "yes" && reproducible != "no")
    in.Fail();
  r.reproducible = reproducible == "yes";
  // The first failure skips the remaining reads, leaving the position mid-record; that does no
  // harm, as the flag is then set and the record refused.
  if (!ParseNumber(in.Field("errors"), r.errors) ||
      !ParseNumber(in.Field("warnings"), r.warnings) ||
      !ParseBlob(LogBlobText(in.Field("log"), r.logName), r.log))
    in.Fail();
  while (!in.Bad() && in.PeekWord() == "product") {
    const std::string_view rest = in.Field("product");
    // Split as for the log line, but here the name is required.
    const std::size_t second = rest.find(' ', rest.find(' ') + 1);
    CachedProduct p;
    if (second == std::string_view::npos ||
        !ParseBlob(rest.substr(0, second), p.blob)) {
      in.Fail();
      break;
    }
    p.name = std::string(rest.substr(second + 1));
    r.products.push_back(std::move(p));
  }
  std::size_t count = 0;
  if (!in.Bad() && ParseNumber(in.Field("key"), count))
    r.key = std::string(in.Bytes(count));
  else
    in.Fail();
  if (!in.Bad() && ParseNumber(in.Field("facts"), count))
    r.facts = std::string(in.Bytes(count));
  else
    in.Fail();
  if (!in.Bad() && in.Line() != "end")
    in.Fail();
  // Text after the "end" line is refused too.
  if (in.Bad() || !in.AtEnd())
    return refuse("it is cut short or has a line out of place");

  std::string problem;
  // Writing runs Check on the parsed values, so a bad digest or a repeated product is refused here
  // with its own reason.
  const std::string again = WriteActionRecord(r, &problem);
  if (again.empty())
    return refuse(problem);
  // This catches what parsing lets through, such as product "b" listed before product "a".
  if (again != text)
    return refuse("it is not written in the one form KELT writes");
  return r;
}

// Only the key text is hashed: records that differ in time, facts or products but share a key get
// the same name.
std::string ActionKeyOf(const ActionRecord& record) {
  return Sha256Hex(record.key);
}

// The log comes first, and equal references are listed once, so two products with the same blob
// lead to one check or upload.
std::vector<BlobRef> BlobsOf(const ActionRecord& record) {
  std::vector<BlobRef> blobs{record.log};
  for (const CachedProduct& p : record.products) {
    if (std::find(blobs.begin(), blobs.end(), p.blob) == blobs.end())
      blobs.push_back(p.blob);
  }
  return blobs;
}

} // namespace kelt::cache
