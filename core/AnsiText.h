// How the bytes of a text read as characters: the suite's files are
// Windows-ANSI, names and paths often UTF-8, and one text may hold both. A
// valid UTF-8 sequence is taken as such, every other byte as its
// Windows-ANSI character (Latin-1 but for 0x80..0x9F), so one odd byte never
// changes how the rest reads. Qt's decoders do not do this: its UTF-8
// decoder turns every stray byte into U+FFFD and it has no Windows-ANSI
// decoder of its own (Latin-1 differs in 0x80..0x9F), so this is the one
// converter the window's texts and the console's both use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelt {

struct TextCharacter {
  std::string_view bytes; // the character's bytes in the text
  char32_t code;          // the character; for an undefined byte, its value
  bool utf8;              // the bytes are a valid UTF-8 sequence
  bool defined;           // false: a byte Windows-ANSI leaves undefined
};

// The length of the valid UTF-8 sequence that starts the text (no overlong
// forms, no surrogates, nothing above U+10FFFF), 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text);
// The Windows-ANSI character of a byte of 0x80 or more; 0 where the code
// page leaves it undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
char32_t AnsiCharacter(unsigned char byte);
void AppendUtf8(std::string& out, char32_t code);

// Hands each character of the text to take, in order.
template <typename Take>
void ForEachCharacter(std::string_view bytes, Take&& take) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      take(TextCharacter{bytes.substr(i, 1), byte, true, true});
      ++i;
      continue;
    }
    if (const std::size_t n = Utf8SequenceLength(bytes.substr(i)); n > 0) {
      char32_t code = byte & (0x7F >> n);
      for (std::size_t k = 1; k < n; ++k)
        code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      take(TextCharacter{bytes.substr(i, n), code, true, true});
      i += n;
      continue;
    }
    const char32_t ansi = AnsiCharacter(byte);
    take(TextCharacter{bytes.substr(i, 1), ansi != 0 ? ansi : byte, false,
                       ansi != 0});
    ++i;
  }
}

} // namespace kelt
