// The one way text is split into lines. A line ends at LF or CR LF, and
// (unless asked otherwise) at a lone CR as the suite's old files have it;
// the last line needs no end, and an empty text has no lines. Each line
// keeps its end's bytes, so a reader that must write the text back byte
// for byte can.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kelt {

struct TextLine {
  std::string_view text; // without its end
  std::string_view end;  // "\r\n", "\n", "\r", or empty for a last line
};

// What a reader needs of the split where readers differ.
struct LineRule {
  // A CR without LF ends the line (profiles, device lists), or stays in it
  // (tool logs, where a lone CR redraws a progress line) unless it ends the
  // text.
  bool loneCrEnds = true;
  // Spaces at the end of each line's text are dropped (the profile reader
  // compares lines without them).
  bool dropTrailingSpaces = false;
};

// Hands each line to take in order; take may return false to stop.
template <typename Take>
void ForEachLine(std::string_view bytes, LineRule rule, Take&& take) {
  const char* const data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t at = 0;
  while (at < size) {
    const void* lf = std::memchr(data + at, '\n', size - at);
    const std::size_t lfAt =
        lf != nullptr
            ? static_cast<std::size_t>(static_cast<const char*>(lf) - data)
            : size;
    std::size_t stop = lfAt;
    if (rule.loneCrEnds) {
      if (const void* cr = std::memchr(data + at, '\r', lfAt - at))
        stop = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
    } else if (lfAt > at && data[lfAt - 1] == '\r') {
      stop = lfAt - 1; // CR LF, or a CR that ends the text
    }
    std::size_t next = stop;
    if (next < size && data[next] == '\r') {
      ++next;
      if (next < size && data[next] == '\n')
        ++next;
    } else if (next < size) {
      ++next; // the LF
    }
    std::size_t kept = stop;
    if (rule.dropTrailingSpaces)
      while (kept > at && data[kept - 1] == ' ')
        --kept;
    const TextLine line{bytes.substr(at, kept - at),
                        bytes.substr(stop, next - stop)};
    at = next;
    if constexpr (std::is_same_v<decltype(take(line)), bool>) {
      if (!take(line))
        return;
    } else {
      take(line);
    }
  }
}

// All lines at once.
std::vector<TextLine> SplitLines(std::string_view bytes, LineRule rule = {});

// The lines' texts as strings.
std::vector<std::string> LineTexts(std::string_view bytes, LineRule rule = {});

} // namespace kelt
