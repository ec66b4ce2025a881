// The observer's access list as text and back.
#include "AccessList.h"

namespace kelt {
namespace {

// Writes an access list as lines of text and reads it back strictly. EncodeAccessList puts the
// header first and leaves each access to AppendAccessLine; DecodeAccessList undoes both. Escaping
// keeps blanks and line breaks out of the names, which lets the reader split at raw ones. One
// malformed line makes the reader reject the whole text.
constexpr std::string_view kHeader = "kelt-observe 1\n";

void AppendEscaped(std::string& out, std::string_view text) {
  // Most names hold nothing to escape (an observed run lists thousands).
  if (text.find_first_of("\\\n ") == std::string_view::npos) {
    out += text;
    return;
  }
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == ' ')
      out += "\\s";
    else
      out += c;
  }
}

// Reads escapes from left to right in pairs: two backslashes followed by "s" give one backslash
// and an "s", not a blank. A lone backslash at the end or an unknown escape fails.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size())
      return std::nullopt;
    if (text[i] == '\\')
      out += '\\';
    else if (text[i] == 'n')
      out += '\n';
    else if (text[i] == 's')
      out += ' ';
    else
      return std::nullopt;
  }
  return out;
}

bool IsKind(char c) {
  return c == 'R' || c == 'W' || c == 'X' || c == 'A';
}

} // namespace

std::string EncodeAccessList(const AccessList& list) {
  std::string out(kHeader);
  if (!list.observed) {
    out += "U ";
    AppendEscaped(out, list.why);
    out += '\n';
  }
  for (const FileAccess& a : list.accesses)
    AppendAccessLine(out, a.kind, a.program, a.path);
  return out;
}

// The kind's enum value is its letter in the file. Pass a nonempty program and an absolute path,
// since DecodeAccessList refuses a list with anything else.
void AppendAccessLine(std::string& out, AccessKind kind,
                      std::string_view program, std::string_view path) {
  out += static_cast<char>(kind);
  out += ' ';
  AppendEscaped(out, program);
  out += ' ';
  AppendEscaped(out, path);
  out += '\n';
}

std::optional<AccessList> DecodeAccessList(std::string_view text) {
  // substr stops at the end of a short text, so an empty or cut header compares unequal and does
  // not throw.
  if (text.substr(0, kHeader.size()) != kHeader)
    return std::nullopt;
  text.remove_prefix(kHeader.size());
  AccessList list;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
      return std::nullopt; // cut short
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line.size() < 2 || line[1] != ' ')
      return std::nullopt;
    // Reading goes on after this line, so accesses beside it are kept; a second such line replaces
    // the reason.
    if (line[0] == 'U') {
      const std::optional<std::string> why = Unescaped(line.substr(2));
      if (!why)
        return std::nullopt;
      list.observed = false;
      list.why = *why;
      continue;
    }
    if (!IsKind(line[0]))
      return std::nullopt;
    const std::string_view rest = line.substr(2);
    // For "R snl /p/a" the rest is "snl /p/a" and the blank is at 3, which gives "snl" and "/p/a".
    // A blank at 0 would mean an empty program.
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos || blank == 0)
      return std::nullopt;
    const std::optional<std::string> program = Unescaped(rest.substr(0, blank));
    const std::optional<std::string> path = Unescaped(rest.substr(blank + 1));
    if (!program || !path || path->empty() || path->front() != '/')
      return std::nullopt;
    list.accesses.push_back(
        {static_cast<AccessKind>(line[0]), *program, *path});
  }
  return list;
}

} // namespace kelt
