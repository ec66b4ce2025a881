// Display conversion of byte texts.
#include "DisplayText.h"

#include "core/AnsiText.h"

#include <algorithm>
#include <cstdint>

namespace kelt {
namespace {

// A control character that would not show: C0 but tab and line feed, DEL,
// and C1 (as a UTF-8 character or a byte the code page leaves undefined).
bool Invisible(std::uint32_t code) {
  return (code < 0x20 && code != '\t' && code != '\n') ||
         (code >= 0x7F && code < 0xA0);
}

// Works on the bytes as they came, not on the character: U+0085 held as C2 85 shows as "\xC2\x85".
void AppendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
}

std::string Convert(std::string_view bytes, bool escape) {
  const auto plain = std::find_if(bytes.begin(), bytes.end(), [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (escape && Invisible(byte));
  });
  if (plain == bytes.end())
    return std::string(bytes);
  std::string out(bytes.begin(), plain);
  out.reserve(bytes.size() + bytes.size() / 4);
  ForEachCharacter(
      bytes.substr(static_cast<std::size_t>(plain - bytes.begin())),
      [&](const TextCharacter& c) {
        if (escape && Invisible(c.code) && (c.utf8 || !c.defined))
          AppendEscaped(out, c.bytes);
        else if (c.utf8)
          out.append(c.bytes);
        else
          AppendUtf8(out, c.code);
      });
  return out;
}

} // namespace

std::string DisplayUtf8(std::string_view bytes) {
  return Convert(bytes, false);
}

std::string DisplayUtf8Escaped(std::string_view bytes) {
  return Convert(bytes, true);
}

QString ToDisplayEscaped(std::string_view bytes) {
  const std::string utf8 = Convert(bytes, true);
  // The length is passed along, so a NUL inside the text does not end it.
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString ToDisplay(const std::string& bytes) {
  const std::string utf8 = DisplayUtf8(bytes);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromDisplay(const QString& text) {
  return text.toStdString();
}

std::string FromDisplay(const QString& text, const std::string& shown) {
  // Converting back alone would change a single-byte name: byte E9 is shown as U+00E9 and would
  // return as C3 A9. Comparing with a fresh conversion of shown tells whether the text was edited.
  return text == ToDisplay(shown) ? shown : FromDisplay(text);
}

} // namespace kelt
