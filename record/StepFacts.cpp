// The text form of a step's facts: one line per entry,
//   role present size mtime hash taken <length>:<name> <length>:<value>
// role 0 input (value: the tool that read it, when observed), 1 output,
// 2 option (name the key), 3 the mark of observed inputs, 4 a file the
// observed tools wrote (value: the tool); hash "-" when none, else the XXH3
// hash, followed by "/" and the SHA-256 where one was taken (records
// written before SHA-256 digests were kept have the hash alone).
// Names carry their length, so any byte may be in them.
#include "StepFacts.h"

#include <charconv>

namespace kelt::flow {
namespace {

void Put(std::string& out, long long value) {
  out += std::to_string(value);
  out += ' ';
}

void PutText(std::string& out, const std::string& text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

void PutEntry(std::string& out, int role, const FileFacts& f,
              const std::string& value) {
  Put(out, role);
  Put(out, f.exists ? 1 : 0);
  Put(out, static_cast<long long>(f.size));
  Put(out, f.mtimeNs);
  out += f.hash ? HashText(*f.hash) : std::string("-");
  if (f.hash && f.sha256) {
    out += '/';
    out += *f.sha256;
  }
  out += ' ';
  Put(out, f.takenNs);
  PutText(out, f.path);
  out += ' ';
  PutText(out, value);
  out += '\n';
}

bool IsSha256Text(const std::string& text) {
  return text.size() == 64 &&
         text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class Reader {
public:
  explicit Reader(std::string_view text) : m_text(text) {}
  bool AtEnd() const { return m_at >= m_text.size(); }
  bool Number(long long& value) {
    const char* begin = m_text.data() + m_at;
    const char* end = m_text.data() + m_text.size();
    const auto [next, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || next == end || *next != ' ')
      return false;
    m_at += static_cast<std::size_t>(next - begin) + 1;
    return true;
  }
  bool Word(std::string& word) {
    const std::size_t space = m_text.find(' ', m_at);
    if (space == std::string_view::npos)
      return false;
    word = std::string(m_text.substr(m_at, space - m_at));
    m_at = space + 1;
    return true;
  }
  bool Text(std::string& text, char after) {
    const std::size_t colon = m_text.find(':', m_at);
    if (colon == std::string_view::npos)
      return false;
    std::size_t length = 0;
    const auto [next, ec] =
        std::from_chars(m_text.data() + m_at, m_text.data() + colon, length);
    if (ec != std::errc() || next != m_text.data() + colon ||
        length > m_text.size() - colon - 1)
      return false;
    text = std::string(m_text.substr(colon + 1, length));
    m_at = colon + 1 + length;
    if (m_at >= m_text.size() || m_text[m_at] != after)
      return false;
    ++m_at;
    return true;
  }

private:
  std::string_view m_text;
  std::size_t m_at = 0;
};

} // namespace

std::string EncodeFacts(const StepFacts& facts) {
  std::string out;
  out.reserve(128 * (facts.inputs.size() + facts.outputs.size() + 4));
  if (facts.observed) {
    FileFacts mark;
    mark.path = "observed";
    mark.exists = true;
    PutEntry(out, 3, mark, {});
  }
  for (const FileFacts& f : facts.inputs)
    PutEntry(out, 0, f, f.by);
  for (const FileFacts& f : facts.outputs)
    PutEntry(out, 1, f, {});
  for (const OptionEntry& o : facts.options) {
    FileFacts key;
    key.path = o.key;
    key.exists = true;
    PutEntry(out, 2, key, o.value);
  }
  for (const FileFacts& f : facts.written)
    PutEntry(out, 4, f, f.by);
  return out;
}

std::optional<StepFacts> DecodeFacts(std::string_view text) {
  StepFacts facts;
  Reader in(text);
  while (!in.AtEnd()) {
    long long role = 0, present = 0, size = 0, mtime = 0, taken = 0;
    std::string hash, name, value;
    if (!in.Number(role) || !in.Number(present) || !in.Number(size) ||
        !in.Number(mtime) || !in.Word(hash) || !in.Number(taken) ||
        !in.Text(name, ' ') || !in.Text(value, '\n') || role < 0 || role > 4 ||
        size < 0)
      return std::nullopt;
    if (role == 2) {
      facts.options.push_back({name, value});
      continue;
    }
    if (role == 3) {
      facts.observed = true;
      continue;
    }
    FileFacts f;
    f.path = std::move(name);
    f.exists = present != 0;
    f.size = static_cast<std::uint64_t>(size);
    f.mtimeNs = mtime;
    f.takenNs = taken;
    if (hash != "-") {
      if (const std::size_t slash = hash.find('/');
          slash != std::string::npos) {
        f.sha256 = hash.substr(slash + 1);
        hash.resize(slash);
        if (!IsSha256Text(*f.sha256))
          return std::nullopt;
      }
      f.hash = HashFromText(hash);
      if (!f.hash)
        return std::nullopt;
    }
    if (role != 1)
      f.by = std::move(value);
    (role == 0   ? facts.inputs
     : role == 1 ? facts.outputs
                 : facts.written)
        .push_back(std::move(f));
  }
  return facts;
}

} // namespace kelt::flow
