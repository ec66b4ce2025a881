// Reading bytes as characters: valid UTF-8 as such, every other byte as
// its Windows-ANSI character (not Latin-1 in 0x80..0x9F), undefined bytes
// marked so each front end can show them its own way.
#include "core/AnsiText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelt {
namespace {

struct CharacterRow {
  const char* name;
  std::string bytes;
  std::vector<char32_t> codes;
  std::string
      kinds; // per character: 'u' UTF-8, 'a' Windows-ANSI, '?' undefined
};

void PrintTo(const CharacterRow& row, std::ostream* os) {
  *os << row.name;
}

class AnsiTextRows : public testing::TestWithParam<CharacterRow> {};

TEST_P(AnsiTextRows, ReadsEachCharacter) {
  std::vector<char32_t> codes;
  std::string kinds;
  std::string bytes;
  ForEachCharacter(GetParam().bytes, [&](const TextCharacter& c) {
    codes.push_back(c.code);
    kinds += c.utf8 ? 'u' : c.defined ? 'a' : '?';
    bytes.append(c.bytes);
  });
  EXPECT_EQ(codes, GetParam().codes);
  EXPECT_EQ(kinds, GetParam().kinds);
  EXPECT_EQ(bytes, GetParam().bytes); // every byte in exactly one character
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AnsiTextRows,
    testing::Values(
        CharacterRow{"Ascii", "a\r\n", {'a', '\r', '\n'}, "uuu"},
        CharacterRow{"Utf8OfEveryLength",
                     "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                     {0xE9, 0x20AC, 0x1F600},
                     "uuu"},
        CharacterRow{"AnsiEuroAndQuotesNotLatin1",
                     "\x80\x93\x94",
                     {0x20AC, 0x201C, 0x201D},
                     "aaa"},
        CharacterRow{
            "AnsiLatinRange", "caf\xE9", {'c', 'a', 'f', 0xE9}, "uuua"},
        CharacterRow{"UndefinedBytes",
                     "\x81\x8D\x8F\x90\x9D",
                     {0x81, 0x8D, 0x8F, 0x90, 0x9D},
                     "?????"},
        CharacterRow{"CutOffSequence", "\xE2\x82", {0xE2, 0x201A}, "aa"},
        CharacterRow{"OverlongForm", "\xC0\x80", {0xC0, 0x20AC}, "aa"},
        CharacterRow{"Surrogate", "\xED\xA0\x80", {0xED, 0xA0, 0x20AC}, "aaa"},
        CharacterRow{"Mixed", "\xC3\xA9\xE9", {0xE9, 0xE9}, "ua"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(AnsiText, Utf8OfEveryLength) {
  std::string out;
  for (const char32_t code : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'})
    AppendUtf8(out, code);
  EXPECT_EQ(out, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

} // namespace
} // namespace kelt
