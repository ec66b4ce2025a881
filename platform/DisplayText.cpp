// Display conversion of byte texts.
#include "DisplayText.h"

#include <algorithm>
#include <cstdint>

namespace kelt {
namespace {

// Windows-ANSI 0x80..0x9F; 0 where the code page leaves the byte undefined
// (it then stands for itself, as in Latin-1).
constexpr char16_t kAnsiHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool Continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at the start of `s`, 0 when there is
// none (bad lead byte, overlong form, surrogate, beyond U+10FFFF, cut off).
std::size_t ValidSequence(std::string_view s) {
  const auto at = [&s](std::size_t i) {
    return static_cast<unsigned char>(s[i]);
  };
  // Reads the first byte without a test, so the caller must pass a text that is not empty; Convert
  // does so by stopping at the end.
  const unsigned char lead = at(0);
  if (lead < 0x80)
    return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The second byte carries the limits: after E0 anything below A0 would be overlong, and after
    // ED anything above 9F would be a surrogate (U+D800 and up).
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // After F0 a second byte below 90 would be overlong, and after F4 one above 8F would pass
    // U+10FFFF.
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // The size test must come first, as it keeps at(1) and the loop below inside the text. A cut-off
  // E2 82 gives 0, and its bytes are then converted one at a time.
  if (s.size() < length || at(1) < low || at(1) > high)
    return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!Continuation(at(i)))
      return 0;
  }
  return length;
}

// Writes three bytes at most, which is enough for the table's entries and single byte values
// passed in. 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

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
  // Finds the first byte that may need work. Everything before it is ASCII and is copied as it
  // stands; a text without such a byte is returned whole.
  const auto plain = std::find_if(bytes.begin(), bytes.end(), [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (escape && Invisible(byte));
  });
  if (plain == bytes.end())
    return std::string(bytes);
  std::string out(bytes.begin(), plain);
  out.reserve(bytes.size() + bytes.size() / 4);
  std::size_t i = static_cast<std::size_t>(plain - bytes.begin());
  while (i < bytes.size()) {
    const std::size_t length = ValidSequence(bytes.substr(i));
    if (length > 0) {
      const std::string_view character = bytes.substr(i, length);
      // The code is needed only for Invisible, which looks no higher than 0x9F. Longer sequences
      // lie far above that, so a fixed 0xFFFF serves for them.
      const std::uint32_t code =
          length == 1 ? static_cast<unsigned char>(character[0])
          : length == 2
              ? ((static_cast<unsigned char>(character[0]) & 0x1Fu) << 6) |
                    (static_cast<unsigned char>(character[1]) & 0x3Fu)
              : 0xFFFF;
      if (escape && Invisible(code))
        AppendEscaped(out, character);
      else
        out.append(character);
      i += length;
      continue;
    }
    // An ASCII byte is always a valid sequence, so a byte arriving here is 0x80 or more and the
    // table index cannot go below zero.
    const auto byte = static_cast<unsigned char>(bytes[i++]);
    const char16_t ansi = byte < 0xA0 ? kAnsiHigh[byte - 0x80] : 0;
    // Byte 0x81 has no table entry: it shows as "\x81" when escaping and becomes U+0081 otherwise.
    // A lone 0xE9 lies above the table and becomes U+00E9.
    if (escape && ansi == 0 && Invisible(byte))
      AppendEscaped(out, bytes.substr(i - 1, 1));
    else
      AppendUtf8(out, ansi != 0 ? ansi : byte);
  }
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
