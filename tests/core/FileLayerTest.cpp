// The file layer against a real file system: line input in every line-end
// style, case-insensitive names, error numbers for the failures that occur
// in practice, and atomic rewrites that leave the old file whole.
#include "core/FileLayer.h"
#include "tests/support/Mounts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <dirent.h>

namespace kelt {
namespace {

using test::TempDir;

// Reads all lines of a file through the layer, as the readers of the
// program do.
std::vector<std::string> ReadLines(const std::string& file, int buffer) {
  std::vector<std::string> lines;
  const int n = FreeFile();
  FOpens(file, n);
  EXPECT_FALSE(DosError()) << WhichError();
  // FEof is asked before each read because reading at the end sets an error. An empty file
  // therefore gives no lines, not one empty line.
  while (!FEof(n)) {
    lines.push_back(FLInput(n, buffer));
    EXPECT_FALSE(DosError());
  }
  FClose(n);
  return lines;
}

// The count includes the "." and ".." entries and the descriptor opendir itself holds. This
// surplus is the same at each call, so a result has meaning only when compared with another one.
// Without /proc both results are 0 and the comparison proves nothing.
int OpenDescriptors() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) {
      ++count;
    }
    closedir(d);
  }
  return count;
}

struct LineCase {
  const char* name;
  std::string bytes;
  // The longest line FLInput may return; what exceeds it is dropped up to the line end.
  int buffer;
  std::vector<std::string> lines;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

class LineInput : public testing::TestWithParam<LineCase> {};

TEST_P(LineInput, SplitsLines) {
  TempDir dir;
  const std::string file = dir.Write("in.txt", GetParam().bytes);
  EXPECT_EQ(ReadLines(file, GetParam().buffer), GetParam().lines);
}

// CR, LF and CR LF each end one line. In "a\r\r\nb" the first CR ends "a", the CR LF after it ends
// an empty line, and "b" follows. A line end at the end of the file adds no further empty line. Of
// the 10000 x, 150 are returned and 9850 skipped, so the next read starts at "next". The binary
// case passes its length, 6, because its zero byte would otherwise end the string early.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineInput,
    testing::Values(
        LineCase{"CrLf", "a\r\nbb\r\n", 100, {"a", "bb"}},
        LineCase{"LastLineWithoutEnd", "a\r\nlast", 100, {"a", "last"}},
        LineCase{"LfOnly", "a\nb\n", 100, {"a", "b"}},
        LineCase{"CrOnly", "a\rb\r", 100, {"a", "b"}},
        LineCase{"EmptyLines", "\r\n\r\nx", 100, {"", "", "x"}},
        LineCase{"CrCrLfIsTwoLines", "a\r\r\nb", 100, {"a", "", "b"}},
        LineCase{"LongLineCutToBuffer",
                 std::string(10000, 'x') + "\r\nnext",
                 150,
                 {std::string(150, 'x'), "next"}},
        LineCase{"BinaryBytesKept",
                 std::string("\x01\xff\0z\r\n", 6),
                 10,
                 {std::string("\x01\xff\0z", 4)}},
        LineCase{"EmptyFile", "", 100, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(FileLayer, LineInputPastEndIsError62) {
  TempDir dir;
  const int n = FreeFile();
  FOpens(dir.Write("f", "x"), n);
  FLInput(n, 10);
  // The first read took "x", which has no line end, and already reports the end. Only the second
  // read is an error.
  EXPECT_TRUE(FEof(n));
  FLInput(n, 10);
  EXPECT_TRUE(DosError());
  EXPECT_EQ(WhichError(), DOSERR_PAST_EOF);
  FClose(n);
}

TEST(FileLayer, NamesMatchInAnyCase) {
  TempDir dir;
  dir.Write("Proj/SCH/Kelt.Ini", "x");
  EXPECT_TRUE(Exist(dir / "proj/sch/KELT.INI"));
  // ResolvePath gives back the spelling on disk for each part of the path, directories included.
  EXPECT_EQ(ResolvePath(dir / "PROJ/sch/kelt.ini"), dir / "Proj/SCH/Kelt.Ini");
  EXPECT_TRUE(IsDirectory(dir / "proj/Sch"));
  // A new file under a directory spelt differently keeps the given name.
  FCreate(dir / "PROJ/New.TXT");
  EXPECT_FALSE(DosError());
  EXPECT_TRUE(Exist(dir / "Proj/New.TXT"));
  EXPECT_EQ(ResolvePath(dir / "proj/new.txt"), dir / "Proj/New.TXT");
}

// A rewrite under another spelling must replace the existing file, not add a second one beside it.
// The directory is listed because a lookup that ignores case could not tell the two outcomes
// apart.
TEST(FileLayer, ExistingFileIsRewrittenUnderItsOwnName) {
  TempDir dir;
  dir.Write("Zpf.Pro", "old");
  RewriteFile(dir / "ZPF.PRO", "new");
  EXPECT_FALSE(DosError());
  EXPECT_EQ(dir.Read("Zpf.Pro"), "new");
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
    EXPECT_EQ(e.path().filename(), "Zpf.Pro");
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "no second spelling and no temporary file";
}

TEST(FileLayer, PutWritesBytesAtPositionWithoutLineEnd) {
  TempDir dir;
  const std::string file = dir / "out.txt";
  // FOpens does not create a missing file but fails with an error, so the file has to be made
  // first.
  FCreate(file);
  const int n = FreeFile();
  FOpens(file, n);
  FPut(n, "[settings]");
  FPut(n, "\r\n");
  // "[settings]" has 10 bytes and the line end 2. The second FPut goes on where the first one
  // stopped, and FPut adds nothing of its own.
  EXPECT_EQ(FLof(n), 12);
  FClose(n);
  EXPECT_FALSE(DosError());
  EXPECT_EQ(dir.Read("out.txt"), "[settings]\r\n");
  EXPECT_EQ(FreeFile(), n) << "the number is free again after closing";
}

TEST(FileLayer, SeekAndGetReadBlocks) {
  TempDir dir;
  const int n = FreeFile();
  FOpens(dir.Write("b", "0123456789"), n);
  // Positions for FSeek count from 0: skipping 3 bytes leaves "3456789". The first read takes four
  // of them, the second asks for 100 and gets the remaining three, and a read at the end gives an
  // empty string. FileSearch and QInStr2 count from 1 instead.
  FSeek(n, 3);
  EXPECT_EQ(FGet(n, 4), "3456");
  EXPECT_EQ(FGet(n, 100), "789");
  EXPECT_EQ(FGet(n, 100), "");
  FClose(n);
}

// Each failure produces the DOS number the error box shows.
TEST(FileLayer, ErrorNumbers) {
  TempDir dir;
  dir.Write("present", "x");
  // One number serves the whole test, which works because a failed open does not occupy it.
  const int n = FreeFile();

  FOpens(dir / "missing.txt", n);
  EXPECT_EQ(WhichError(), DOSERR_FILE_NOT_FOUND);
  // Here the directory is missing, not just the last name, and this gives a different number from
  // the case above. FCreate makes the same distinction.
  FOpens(dir / "nodir/file.txt", n);
  EXPECT_EQ(WhichError(), DOSERR_PATH_NOT_FOUND);
  FCreate(dir / "nodir/file.txt");
  EXPECT_EQ(WhichError(), DOSERR_PATH_NOT_FOUND);
  KillFile(dir / "missing.txt");
  EXPECT_EQ(WhichError(), DOSERR_FILE_NOT_FOUND);
  // For a change of directory the missing last name is itself a path, so the result is "path not
  // found", unlike for files.
  CDir(dir / "nodir");
  EXPECT_EQ(WhichError(), DOSERR_PATH_NOT_FOUND);
  // Both opens above failed, so n has no open file behind it and the write is refused for its
  // number.
  FPut(n, "x");
  EXPECT_EQ(WhichError(), DOSERR_BAD_HANDLE);
  FOpens(dir.Path(), n);
  EXPECT_EQ(WhichError(), DOSERR_ACCESS);
  EXPECT_EQ(FreeFile(), n) << "a failed open keeps no number";
  FOpens(dir / "present", n);
  // The successful open clears the number left by the failed one before it: DosError speaks of the
  // latest operation.
  EXPECT_FALSE(DosError());
  FOpens(dir / "present", n);
  EXPECT_TRUE(DosError()) << "number already in use";
  // The refused second open leaves the first one intact, so there is still a file to close, and
  // closing it clears the error again.
  FClose(n);
  EXPECT_FALSE(DosError());
}

TEST(FileLayer, NamesWithBlanksAndNonAsciiBytes) {
  TempDir dir;
  // The bytes 0xE4 0xF6 are not valid UTF-8, so this name works only if it is passed on as plain
  // bytes. The blanks check that a name is not split.
  const std::string file = dir / "my project \xe4\xf6/design one.1";
  dir.MakeDir("my project \xe4\xf6");
  FCreate(file);
  ASSERT_FALSE(DosError());
  RewriteFile(file, "abc");
  EXPECT_FALSE(DosError());
  EXPECT_EQ(ReadFileBytes(file), "abc");
  KillFile(file);
  EXPECT_FALSE(DosError());
  EXPECT_FALSE(Exist(file));
}

TEST(FileLayer, ReadOnlyDirectoryRefusesWritesAndKeepsFiles) {
  TempDir dir;
  const std::string sub = dir.MakeDir("ro");
  dir.Write("ro/KELT.INI", "keep");
  // The file has to be written before the guard exists, because the directory refuses new files
  // from here on. Declared after dir, the guard is also destroyed before it.
  test::ReadOnlyDir guard(sub);
  if (!guard.Available()) {
    GTEST_SKIP() << "cannot make a read-only directory here";
  }
  // Taken before the failing calls, so that a descriptor one of them leaves open shows in the
  // comparison at the end.
  const int before = OpenDescriptors();
  FCreate(sub + "/NEW.INI");
  EXPECT_EQ(WhichError(), DOSERR_PERMISSION);
  RewriteFile(sub + "/KELT.INI", "lost");
  EXPECT_EQ(WhichError(), DOSERR_PERMISSION);
  // Starts at 0, so the expected number can only come from FCOPY, which reports through this
  // argument.
  int copyError = 0;
  FCOPY(sub + "/KELT.INI", sub + "/COPY.INI", copyError);
  EXPECT_EQ(copyError, DOSERR_PERMISSION);
  // Opening a read-only file works for reading; writing then fails.
  const int n = FreeFile();
  FOpens(sub + "/KELT.INI", n);
  ASSERT_FALSE(DosError());
  EXPECT_EQ(FLInput(n, 100), "keep");
  FPut(n, "x");
  EXPECT_EQ(WhichError(), DOSERR_PERMISSION);
  FClose(n);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(ReadFileBytes(sub + "/KELT.INI"), "keep");
}

TEST(FileLayer, FullDiskLeavesTheOldFileWhole) {
  // The disk is made small so that it can be filled quickly and for real; the test is skipped
  // where mounting is not possible.
  test::SmallDisk disk(64 * 1024);
  if (!disk.Available()) {
    GTEST_SKIP() << "cannot mount a small file system here";
  }
  const std::string file = disk.Path() + "/ZPF.PRO";
  RewriteFile(file, "Family QF1400\r\n");
  ASSERT_FALSE(DosError());
  // Filling comes after the first rewrite, which still needs room to succeed.
  disk.Fill();
  const int before = OpenDescriptors();

  // 200 KiB are more than the 64 KiB asked for the whole disk, so this write cannot succeed
  // whatever space is left. The old text must still be readable afterwards.
  RewriteFile(file, std::string(200 * 1024, 'y'));
  EXPECT_EQ(WhichError(), DOSERR_DISK_FULL);
  EXPECT_EQ(ReadFileBytes(file), "Family QF1400\r\n");

  const int n = FreeFile();
  FOpens(file, n);
  // Moving to the file's length makes the next write append instead of overwriting the old text.
  // After this write only the error number and the open descriptors are checked, not the content.
  FSeek(n, FLof(n));
  FPut(n, std::string(200 * 1024, 'z'));
  EXPECT_EQ(WhichError(), DOSERR_DISK_FULL);
  FClose(n);
  EXPECT_EQ(OpenDescriptors(), before) << "no temporary or open file left";
}

TEST(FileLayer, CopyReplacesTarget) {
  TempDir dir;
  dir.Write("data/zpf.pro", "template\r\n");
  dir.Write("proj/ZPF.PRO", "old");
  // Starts at -1, so the 0 expected after a good copy must have been written by FCOPY.
  int error = -1;
  // Both names are spelt differently from the files on disk. The source is still found, and the
  // text lands in the existing ZPF.PRO.
  FCOPY(dir / "DATA/ZPF.PRO", dir / "proj/zpf.pro", error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(dir.Read("proj/ZPF.PRO"), "template\r\n");
  FCOPY(dir / "data/none", dir / "proj/x", error);
  EXPECT_EQ(error, DOSERR_FILE_NOT_FOUND);
}

TEST(FileLayer, DirectoryChangeAndCurrentDirectory) {
  TempDir dir;
  const std::string before = GetDir(GetDrive());
  dir.MakeDir("Sub");
  CDir(dir / "sub");
  EXPECT_FALSE(DosError());
  EXPECT_EQ(GetDir(GetDrive()), dir / "Sub");
  // Leaves the temporary directory again, since later tests share the process and its current
  // directory.
  CDir(before);
}

struct ParseCase {
  const char* name;
  std::string text;
  std::string delimiter;
  std::vector<std::string> tokens;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

class ParseStringCases : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseStringCases, Tokens) {
  std::vector<std::string> tokens;
  // ParseString takes the position by reference, counted from 1. Each call returns one token and
  // moves the position behind its delimiter, or sets it to 0 after the last token. For "a;" the
  // first call returns "a" with a position that is not 0, and the second returns the empty token
  // and sets 0.
  int position = 1;
  // The limit of 20 tokens turns a position that never becomes 0 into a failed comparison instead
  // of an endless loop.
  while (position != 0 && tokens.size() < 20) {
    tokens.push_back(
        ParseString(position, GetParam().text, GetParam().delimiter));
  }
  EXPECT_EQ(tokens, GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseStringCases,
    testing::Values(
        ParseCase{"Simple", "a;b;c", ";", {"a", "b", "c"}},
        ParseCase{"EmptyBetween", "a;;c", ";", {"a", "", "c"}},
        ParseCase{"TrailingDelimiter", "a;", ";", {"a", ""}},
        ParseCase{"NoDelimiter", "abc", ";", {"abc"}},
        ParseCase{"Blank", "part pkg speed", " ", {"part", "pkg", "speed"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TextHelpers, InStrPositions) {
  // Positions count from 1 and 0 means not found: "error" starts behind "0 ", at 3. A match may
  // begin right at the start position, as the next line shows with 4.
  EXPECT_EQ(QInStr2(1, "0 error(s)", "error"), 3);
  EXPECT_EQ(QInStr2(4, "abcabc", "abc"), 4);
  EXPECT_EQ(QInStr2(5, "abcabc", "abc"), 0);
  EXPECT_EQ(QInStr2(1, "abc", "ABC"), 0) << "letters match in the same case";
  // A start beyond the end finds nothing and is not an error. An empty text, below, is found at
  // the start position itself.
  EXPECT_EQ(QInStr2(10, "abc", "a"), 0);
  EXPECT_EQ(QInStr2(3, "abc", ""), 3);
}

TEST(TextHelpers, CaseChangesTouchOnlyAsciiLetters) {
  // Windows-ANSI bytes such as 0xE9 must come through unchanged.
  EXPECT_EQ(UpperCase("qf1200a_x\xe9.vhd"), "QF1200A_X\xe9.VHD");
  EXPECT_EQ(LowerCase("KDEV\\Unified\xc9"), "kdev\\unified\xc9");
  EXPECT_TRUE(SameLetters("Kelt.Ini", "KELT.INI"));
  // 0xE9 and 0xC9 are the two cases of one letter in Windows-ANSI, but the comparison folds ASCII
  // letters only and so keeps them apart.
  EXPECT_FALSE(SameLetters("\xe9", "\xc9"));
}

TEST(TextHelpers, InStrAgreesWithPlainSearch) {
  // The search scans for the rarest byte of the text; compare it with a
  // plain search on texts whose rare byte repeats, sits at either end, or
  // lies where a full match would run past the end.
  const std::string texts[] = {"(",
                               "0 error(s)",
                               "((",
                               "a(b",
                               "(ab",
                               "ab(",
                               "x 10 error(s)",
                               std::string(70, 'q')};
  const std::string hays[] = {
      "",
      "(",
      "(((((",
      "snl: 10 error(s), 0 error(s)",
      "a(a(b(ab(",
      "0 error(s",
      std::string(100, 'q') + "(ab",
      std::string("\0(\0", 3) + "(ab",
  };
  for (const std::string& hay : hays) {
    for (const std::string& text : texts) {
      // The starts run to two beyond the length, which covers the position just behind the last
      // byte and one that is out of range altogether.
      for (std::int64_t start = 1;
           start <= static_cast<std::int64_t>(hay.size()) + 2; ++start) {
        // The plain search counts from 0, so start is lowered by one. A start past size + 1 is
        // treated as no match without searching.
        const std::size_t plain =
            static_cast<std::size_t>(start) > hay.size() + 1
                ? std::string::npos
                : hay.find(text, static_cast<std::size_t>(start) - 1);
        // Converts back to positions from 1, with 0 for no match. In "a(a(b(ab(" the text "a(b"
        // lies at offset 2, so starts 1 to 3 expect 3 and start 4 expects 0.
        const std::int64_t expected =
            plain == std::string::npos ? 0
                                       : static_cast<std::int64_t>(plain) + 1;
        EXPECT_EQ(QInStr2(start, hay, text), expected)
            << "'" << hay << "' '" << text << "' from " << start;
      }
    }
  }
}

TEST(TextHelpers, SortAndFind) {
  std::vector<std::string> list{"zz", "QF1400 A", "QF1200 B", "AA"};
  // Sorts just the two middle entries; "zz" and "AA" stay at the ends although they are out of
  // order.
  SortStr(list, 1, 2);
  EXPECT_EQ(list,
            (std::vector<std::string>{"zz", "QF1200 B", "QF1400 A", "AA"}));
  // A range that reaches past the list is cut to its end, and the whole list gets sorted.
  SortStr(list, 0, 99);
  EXPECT_EQ(list.front(), "AA");

  // The count goes in as the number of entries and comes back as the index of the match. "1400"
  // matches inside "QF1400 A", which the full sort has put at index 2.
  int count = static_cast<int>(list.size());
  Find2(list, 0, count, "1400");
  EXPECT_EQ(count, 2);
  // Find2 has replaced the count by an index, so it must be set again before the next search. A
  // miss gives a negative value, whose exact amount is left open.
  count = static_cast<int>(list.size());
  Find2(list, 0, count, "QF1810");
  EXPECT_LT(count, 0);

  struct Speed {
    std::string text;
    int value;
  };
  std::vector<Speed> speeds{{"-5", 5}, {"-3", 3}, {"-4", 4}, {"-3b", 3}};
  // The function passed in supplies the number to sort by, and the text plays no part. "-3" and
  // "-3b" both have the value 3, so only their original order decides which comes first.
  SortT<Speed>(speeds, 0, speeds.size(), 0,
               [](const Speed& s) { return static_cast<long long>(s.value); });
  EXPECT_EQ(speeds[0].text, "-3");
  EXPECT_EQ(speeds[1].text, "-3b") << "equal values keep their order";
  EXPECT_EQ(speeds[3].text, "-5");
}

} // namespace
} // namespace kelt
