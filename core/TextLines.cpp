// Splitting text into lines.
#include "TextLines.h"

namespace kelt {

// Collects what ForEachLine hands out: SplitLines keeps views into the caller's bytes, which must
// outlive them, while LineTexts copies each text and drops its end.
std::vector<TextLine> SplitLines(std::string_view bytes, LineRule rule) {
  std::vector<TextLine> lines;
  ForEachLine(bytes, rule,
              [&](const TextLine& line) { lines.push_back(line); });
  return lines;
}

std::vector<std::string> LineTexts(std::string_view bytes, LineRule rule) {
  std::vector<std::string> lines;
  ForEachLine(bytes, rule,
              [&](const TextLine& line) { lines.emplace_back(line.text); });
  return lines;
}

} // namespace kelt
