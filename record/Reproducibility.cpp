// The words and the kept text of a rebuild's answer. The text is lines of
//   result <0|1|2> <run started ns> <checked ns>
//   failure <length>:<text>
//   diff <kind> <offset> <length>:<file>
// names carrying their length, so any byte may be in them.
#include "Reproducibility.h"

#include <charconv>

namespace kelt::flow {
namespace {

// The length counts bytes: "a b" becomes "3:a b". The line end is left to the caller, while
// Reader::Text takes both.
void PutText(std::string& out, const std::string& text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

// A cursor over the kept text: each call takes one piece and moves m_at past it, or returns false.
// Text can fail after its length is already taken, so a caller has to give up at the first false.
// The text is only viewed and must outlive the reader.
class Reader {
public:
  explicit Reader(std::string_view text) : m_text(text) {}
  bool AtEnd() const { return m_at >= m_text.size(); }
  bool Literal(std::string_view word) {
    // m_at never passes the end, where substr would throw; at the end itself it gives an empty
    // view, which matches no word.
    if (m_text.substr(m_at, word.size()) != word)
      return false;
    m_at += word.size();
    return true;
  }
  // A number followed by the separator.
  bool Number(long long& value, char after) {
    const char* begin = m_text.data() + m_at;
    const char* end = m_text.data() + m_text.size();
    const auto [next, ec] = std::from_chars(begin, end, value);
    // The separator is required, so a number cut off by the end of the text is refused; the 1
    // added below steps over it.
    if (ec != std::errc() || next == end || *next != after)
      return false;
    m_at += static_cast<std::size_t>(next - begin) + 1;
    return true;
  }
  bool Text(std::string& text) {
    long long length = 0;
    // A negative length is ruled out before the cast would make it huge, and comparing with what
    // is left avoids a sum that could overflow.
    if (!Number(length, ':') || length < 0 ||
        static_cast<std::size_t>(length) > m_text.size() - m_at)
      return false;
    text = std::string(m_text.substr(m_at, static_cast<std::size_t>(length)));
    m_at += static_cast<std::size_t>(length);
    // The length alone decides where the text ends, so a line end inside a name is kept and only
    // the one after it is taken here.
    return Literal("\n");
  }

private:
  std::string_view m_text;
  std::size_t m_at = 0;
};

} // namespace

std::string DifferenceText(const ProductDifference& d) {
  switch (d.kind) {
  case ProductDifference::Kind::Differs:
    return d.file + " differs at byte " + std::to_string(d.offset);
  case ProductDifference::Kind::Missing:
    return d.file + " was not made by the rebuild";
  case ProductDifference::Kind::Extra:
    return d.file + " was made by the rebuild only";
  }
  return d.file;
}

std::string ReproducibilityText(const Reproducibility& r) {
  switch (r.result) {
  case Reproducibility::Result::Reproducible:
    return "reproducible";
  case Reproducibility::Result::NotReproducible: {
    std::string text = "not reproducible";
    for (std::size_t i = 0; i < r.differences.size(); ++i)
      text += (i == 0 ? ": " : ", ") + DifferenceText(r.differences[i]);
    return text;
  }
  case Reproducibility::Result::Failed:
    return "rebuild failed" + (r.failure.empty() ? "" : ": " + r.failure);
  }
  return {};
}

std::string EncodeReproducibility(const Reproducibility& r) {
  // Result and Kind are kept as their numbers, so reordering either enum would change what records
  // already written mean.
  std::string out = "result " + std::to_string(static_cast<int>(r.result)) +
                    " " + std::to_string(r.runStartedNs) + " " +
                    std::to_string(r.checkedNs) + "\n";
  // Written even when there is no failure, as "failure 0:", because the decoder insists on this
  // line.
  out += "failure ";
  PutText(out, r.failure);
  out += '\n';
  for (const ProductDifference& d : r.differences) {
    out += "diff " + std::to_string(static_cast<int>(d.kind)) + " " +
           std::to_string(d.offset) + " ";
    PutText(out, d.file);
    out += '\n';
  }
  return out;
}

std::optional<Reproducibility> DecodeReproducibility(std::string_view text) {
  Reader in(text);
  Reproducibility r;
  long long result = 0;
  long long started = 0;
  long long checked = 0;
  // The range is checked before the cast below, so no number without an enumerator becomes a
  // Result; one added after Failed needs this bound moved.
  if (!in.Literal("result ") || !in.Number(result, ' ') ||
      !in.Number(started, ' ') || !in.Number(checked, '\n') || result < 0 ||
      result > static_cast<long long>(Reproducibility::Result::Failed))
    return std::nullopt;
  r.result = static_cast<Reproducibility::Result>(result);
  r.runStartedNs = started;
  r.checkedNs = checked;
  if (!in.Literal("failure ") || !in.Text(r.failure))
    return std::nullopt;
  // No count is kept: difference lines run to the end of the text, and a single bad one refuses
  // the whole answer rather than shortening its list.
  while (!in.AtEnd()) {
    ProductDifference d;
    long long kind = 0;
    long long offset = 0;
    if (!in.Literal("diff ") || !in.Number(kind, ' ') ||
        !in.Number(offset, ' ') || kind < 0 ||
        kind > static_cast<long long>(ProductDifference::Kind::Extra) ||
        offset < 0 || !in.Text(d.file))
      return std::nullopt;
    d.kind = static_cast<ProductDifference::Kind>(kind);
    d.offset = offset;
    r.differences.push_back(std::move(d));
  }
  return r;
}

} // namespace kelt::flow
