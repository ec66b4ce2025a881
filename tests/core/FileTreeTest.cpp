// The file layer's copies, links and trees on a real file system: a copy
// whole or not at all, and no removal or write that follows a link out of
// the tree it works on.
#include "core/FileLayer.h"
#include "tests/support/Mounts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace kelt {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A tree to work on and, beside it, a directory that must stay untouched.
struct Place {
  TempDir tree;
  TempDir outside;
  // Has to stay declared after outside: members are initialised in order of declaration, and the
  // constructor fills this one by writing into outside.
  std::string keep; // a file outside: its bytes must survive
  Place() : keep(outside.Write("keep.txt", "outside\r\n")) {}
};

// Uses lstat, so a symbolic link reports its own type and not that of the file it points at. If
// the path cannot be examined, the zeroed structure gives 0, which is no file type.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode;
}

// ---- CloneFile -------------------------------------------------------------

struct CloneRow {
  const char* name;
  // Prepares the place; returns the source and target paths.
  std::function<std::pair<std::string, std::string>(Place&)> setUp;
  int error;         // 0: the copy is made
  FileStep failedAt; // when it fails
  // Handed to CloneFile as its last argument; a flushed copy must meet the same checks as any
  // other.
  bool sync;
};

// GoogleTest finds this through the row's namespace when it prints a parameter; without it, the
// row would be shown as raw bytes.
void PrintTo(const CloneRow& row, std::ostream* os) {
  *os << row.name;
}

class CloneFileRows : public testing::TestWithParam<CloneRow> {};

TEST_P(CloneFileRows, MakesTheWholeCopyOrNone) {
  const CloneRow& row = GetParam();
  Place place;
  const auto [source, target] = row.setUp(place);
  if (source.empty())
    GTEST_SKIP() << "cannot make a read-only directory here";
  const CopyDone done = CloneFile(source, target, row.sync);
  // CloneFile reports failure through the layer's error state, so that is checked before any file
  // is read back.
  EXPECT_EQ(WhichError(), row.error) << LastErrorText();
  if (row.error == 0) {
    EXPECT_EQ(test::ReadBytes(target), test::ReadBytes(source));
    // Writing through a link at the target would also give the right bytes when read back. Only
    // the mode of the name itself shows that a regular file has taken the link's place.
    EXPECT_TRUE(S_ISREG(ModeOf(target))) << "a link was written through";
    EXPECT_EQ(ModeOf(target) & 0777, ModeOf(source) & 0777);
    // When the file was cloned no byte count is expected, and both sides become 0. Otherwise the
    // count must be the whole source, for example 200013 for kBytes.
    EXPECT_EQ(done.cloned ? 0 : done.bytesCopied,
              done.cloned
                  ? 0
                  : static_cast<std::int64_t>(test::ReadBytes(source).size()));
  } else {
    EXPECT_EQ(FailedFileStep(), row.failedAt);
    EXPECT_FALSE(LastErrorText().empty());
    // The failing rows start with nothing at the target, so anything found there was left by the
    // failed copy. Asking symlink_status makes even a dangling link count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << "a partial copy";
  }
  EXPECT_EQ(test::ReadBytes(place.keep), "outside\r\n");
}

// The explicit length is needed because of the NUL inside: 12 characters plus the literal's
// closing NUL make 13. With CR LF, a lone CR, a NUL and 0xFF, any text conversion on the way would
// change the bytes.
const std::string kBytes =
    std::string("line\r\n\0bin\xff\r", 13) + std::string(200000, 'x');

// The FileStep of a row is compared only when its error is not 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, CloneFileRows,
    testing::Values(
        CloneRow{"BytesAndModeKept",
                 [](Place& p) {
                   // The source is then set to 0750, whose execute bits ordinary file creation
                   // would not give, so the copy can have them only from the source.
                   const std::string s = p.tree.Write("a.bit", kBytes);
                   ::chmod(s.c_str(), 0750);
                   return std::pair(s, p.tree / "copy.bit");
                 },
                 0, FileStep::Open, false},
        CloneRow{"FlushedCopy",
                 [](Place& p) {
                   return std::pair(p.tree.Write("a.bit", kBytes),
                                    p.tree / "copy.bit");
                 },
                 0, FileStep::Open, true},
        CloneRow{"OverAnOlderTarget",
                 [](Place& p) {
                   // The old target is far longer than the 3 bytes copied over it; if it were
                   // neither replaced nor cut, its tail would follow "new".
                   p.tree.Write("copy.bit", std::string(500000, 'o'));
                   return std::pair(p.tree.Write("a.bit", "new"),
                                    p.tree / "copy.bit");
                 },
                 0, FileStep::Open, false},
        CloneRow{"TargetIsALinkOutOfTheTree",
                 [](Place& p) {
                   // The link leads to keep.txt, so a copy that followed it would overwrite the
                   // file outside, which the test checks at its end.
                   fs::create_symlink(p.keep, p.tree / "copy.bit");
                   return std::pair(p.tree.Write("a.bit", kBytes),
                                    p.tree / "copy.bit");
                 },
                 0, FileStep::Open, false},
        CloneRow{"MissingSource",
                 [](Place& p) {
                   return std::pair(p.tree / "none.bit", p.tree / "copy.bit");
                 },
                 DOSERR_FILE_NOT_FOUND, FileStep::Open, false},
        CloneRow{"SourceIsADirectory",
                 [](Place& p) {
                   // On POSIX systems a directory can be opened for reading without an error, so
                   // opening alone does not tell it from a file; the copy must still be refused,
                   // and at the Open step.
                   return std::pair(p.tree.MakeDir("SCH"), p.tree / "copy.bit");
                 },
                 DOSERR_ACCESS, FileStep::Open, false},
        CloneRow{"TargetDirectoryMissing",
                 [](Place& p) {
                   // The source exists, so the failure belongs to creating the target, and the
                   // missing directory gives "path not found" instead of "file not found".
                   return std::pair(p.tree.Write("a.bit", "x"),
                                    p.tree / "no/copy.bit");
                 },
                 DOSERR_PATH_NOT_FOUND, FileStep::Create, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CloneFile, ReadOnlyTargetDirectoryIsRefusedAndLeftAsItWas) {
  Place place;
  const std::string source = place.tree.Write("a.bit", kBytes);
  const std::string ro = place.tree.MakeDir("ro");
  place.tree.Write("ro/old.bit", "old");
  // Comes after old.bit is written, since no file can be added once the directory is read-only.
  test::ReadOnlyDir guard(ro);
  // Root, for one, can write into a directory whatever its mode says, and then the refusal cannot
  // be provoked.
  if (!guard.Available())
    GTEST_SKIP() << "cannot make a read-only directory here";
  CloneFile(source, ro + "/new.bit");
  EXPECT_EQ(WhichError(), DOSERR_PERMISSION);
  EXPECT_EQ(FailedFileStep(), FileStep::Create);
  // An existing target is refused as well: the copy must not fall back to writing into the old
  // file in place.
  CloneFile(source, ro + "/old.bit");
  EXPECT_EQ(WhichError(), DOSERR_PERMISSION);
  EXPECT_EQ(test::ReadBytes(ro + "/old.bit"), "old");
}

// ---- RemoveTree ------------------------------------------------------------

struct RemoveRow {
  const char* name;
  // Builds what is to be removed; returns its path.
  std::function<std::string(Place&)> setUp;
};

void PrintTo(const RemoveRow& row, std::ostream* os) {
  *os << row.name;
}

class RemoveTreeRows : public testing::TestWithParam<RemoveRow> {};

TEST_P(RemoveTreeRows, RemovesTheTreeAndNothingALinkPointsAt) {
  Place place;
  const std::string path = GetParam().setUp(place);
  RemoveTree(path);
  // Holds for MissingPath too: removing something that is not there is a success.
  EXPECT_FALSE(DosError()) << WhichError() << " " << LastErrorText();
  // A plain fs::exists(path) follows links and would overlook a dangling link that was left
  // behind.
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
  EXPECT_EQ(test::ReadBytes(place.keep), "outside\r\n");
  // In some rows a link leads to this directory itself, so it must survive along with the file in
  // it.
  EXPECT_TRUE(fs::is_directory(place.outside.Path()));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RemoveTreeRows,
    testing::Values(
        RemoveRow{"NestedDirectories",
                  [](Place& p) {
                    p.tree.Write("explore/1/SCH/top.sch", "s");
                    p.tree.Write("explore/1/top.bit", "b");
                    p.tree.MakeDir("explore/2/empty");
                    return p.tree / "explore";
                  }},
        RemoveRow{"LinkToADirectoryOutsideInside",
                  [](Place& p) {
                    p.tree.Write("explore/1/top.bit", "b");
                    // The walk has to remove this link as a name; descending into it would delete
                    // keep.txt.
                    fs::create_directory_symlink(p.outside.Path(),
                                                 p.tree / "explore/1/out");
                    return p.tree / "explore";
                  }},
        RemoveRow{"LinkToAFileOutsideInside",
                  [](Place& p) {
                    p.tree.MakeDir("explore");
                    fs::create_symlink(p.keep, p.tree / "explore/keep.txt");
                    return p.tree / "explore";
                  }},
        RemoveRow{"TheTreeItselfIsALinkOutside",
                  [](Place& p) {
                    // Here the starting path is the link, so the test for links is needed before
                    // the first descent and not only for entries found on the way.
                    fs::create_directory_symlink(p.outside.Path(),
                                                 p.tree / "explore");
                    return p.tree / "explore";
                  }},
        RemoveRow{"DanglingLink",
                  [](Place& p) {
                    // The link's target does not exist, so a check that follows links would see
                    // nothing to remove and leave the link.
                    fs::create_symlink(p.tree / "gone", p.tree / "explore");
                    return p.tree / "explore";
                  }},
        RemoveRow{"OneFile",
                  [](Place& p) { return p.tree.Write("a.bit", "b"); }},
        RemoveRow{"MissingPath",
                  [](Place& p) { return p.tree / "never-made"; }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RemoveTree, AReadOnlyDirectoryIsRefusedAndKeepsItsFiles) {
  Place place;
  place.tree.Write("explore/1/top.bit", "b");
  // Removing a name needs write permission on the directory that holds it, so the guard is set on
  // the parent of top.bit and not on the file.
  test::ReadOnlyDir guard(place.tree / "explore/1");
  if (!guard.Available())
    GTEST_SKIP() << "cannot make a read-only directory here";
  RemoveTree(place.tree / "explore");
  EXPECT_EQ(WhichError(), DOSERR_PERMISSION);
  EXPECT_FALSE(LastErrorText().empty());
  EXPECT_EQ(test::ReadBytes(place.tree / "explore/1/top.bit"), "b");
}

// ---- links, renames, directories, flushing, reading in pieces --------------

struct NameRow {
  const char* name;
  // Does the call on the place; returns the error number it should set.
  std::function<int(Place&)> act;
  // What must hold afterwards.
  std::function<void(Place&)> check;
};

void PrintTo(const NameRow& row, std::ostream* os) {
  *os << row.name;
}

class NameRows : public testing::TestWithParam<NameRow> {};

TEST_P(NameRows, SetTheErrorStateLikeTheLayersOtherCalls) {
  Place place;
  // The call under test must be the last one in act that sets the error state, because WhichError
  // is read straight afterwards.
  const int expected = GetParam().act(place);
  EXPECT_EQ(WhichError(), expected) << LastErrorText();
  // Text and number have to agree: there is a message exactly when an error is expected.
  EXPECT_EQ(LastErrorText().empty(), expected == 0);
  GetParam().check(place);
  EXPECT_EQ(test::ReadBytes(place.keep), "outside\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NameRows,
    testing::Values(
        NameRow{"HardLinkSharesTheFile",
                [](Place& p) {
                  HardLink(p.tree.Write("top.vhd", "v"), p.tree / "link.vhd");
                  return 0;
                },
                [](Place& p) {
                  // equivalent asks whether both names are the same file, so a copy with equal
                  // bytes would not pass.
                  EXPECT_TRUE(
                      fs::equivalent(p.tree / "top.vhd", p.tree / "link.vhd"));
                }},
        NameRow{
            "HardLinkOfAMissingFile",
            [](Place& p) {
              HardLink(p.tree / "none.vhd", p.tree / "link.vhd");
              return DOSERR_FILE_NOT_FOUND;
            },
            [](Place& p) { EXPECT_FALSE(fs::exists(p.tree / "link.vhd")); }},
        NameRow{"HardLinkOverAName",
                [](Place& p) {
                  // HardLink never replaces an existing name, unlike RenameFile, and the old file
                  // keeps its bytes.
                  HardLink(p.tree.Write("top.vhd", "v"),
                           p.tree.Write("link.vhd", "old"));
                  return DOSERR_EXISTS;
                },
                [](Place& p) {
                  EXPECT_EQ(test::ReadBytes(p.tree / "link.vhd"), "old");
                }},
        NameRow{"RenameReplacesTheTarget",
                [](Place& p) {
                  RenameFile(p.tree.Write("a.new", "new"),
                             p.tree.Write("a.bit", "old"));
                  return 0;
                },
                [](Place& p) {
                  EXPECT_EQ(test::ReadBytes(p.tree / "a.bit"), "new");
                  EXPECT_FALSE(fs::exists(p.tree / "a.new"));
                }},
        NameRow{"RenameOverALinkReplacesTheLink",
                [](Place& p) {
                  // The rename must replace the link itself; keep.txt, which it points at, stays
                  // as it was.
                  fs::create_symlink(p.keep, p.tree / "a.bit");
                  RenameFile(p.tree.Write("a.new", "new"), p.tree / "a.bit");
                  return 0;
                },
                [](Place& p) {
                  EXPECT_TRUE(fs::is_regular_file(
                      fs::symlink_status(p.tree / "a.bit")));
                }},
        NameRow{"RenameOfAMissingFile",
                [](Place& p) {
                  RenameFile(p.tree / "none", p.tree / "a.bit");
                  return DOSERR_FILE_NOT_FOUND;
                },
                [](Place& p) { EXPECT_FALSE(fs::exists(p.tree / "a.bit")); }},
        NameRow{"MakeDirectoriesNested",
                [](Place& p) {
                  // The error number checked afterwards is that of the second call, which must
                  // succeed on directories that already exist; the check for the directory covers
                  // the first.
                  MakeDirectories(p.tree / "explore/1/SCH");
                  MakeDirectories(p.tree / "explore/1/SCH"); // already there
                  return 0;
                },
                [](Place& p) {
                  EXPECT_TRUE(fs::is_directory(p.tree / "explore/1/SCH"));
                }},
        NameRow{"MakeDirectoriesBelowAFile",
                [](Place& p) {
                  p.tree.Write("explore", "a file");
                  MakeDirectories(p.tree / "explore/1");
                  // Two numbers are acceptable here. DOSERR_EXISTS is returned if it is what was
                  // set; in any other case path-not-found is expected, so a third number, or no
                  // error at all, fails the row.
                  return WhichError() == DOSERR_EXISTS ? DOSERR_EXISTS
                                                       : DOSERR_PATH_NOT_FOUND;
                },
                [](Place& p) {
                  EXPECT_EQ(test::ReadBytes(p.tree / "explore"), "a file");
                }},
        NameRow{"SyncFileAndItsDirectory",
                [](Place& p) {
                  SyncFile(p.tree.Write("a.bit", "b"));
                  // The next call could hide a failure of SyncFile. Returning -1 early makes the
                  // expected number differ from the one that was set, and the row fails.
                  if (DosError())
                    return -1;
                  SyncDirectory(p.tree.Path());
                  return 0;
                },
                [](Place&) {}},
        NameRow{"SyncOfAMissingFile",
                [](Place& p) {
                  SyncFile(p.tree / "none");
                  return DOSERR_FILE_NOT_FOUND;
                },
                [](Place&) {}},
        NameRow{"ReadInPiecesGivesEveryByteInOrder",
                [](Place& p) {
                  // 3 MiB and 17 bytes do not divide evenly into large power-of-two pieces, so the
                  // last piece of such a reader is a short one.
                  std::string big(3 * 1024 * 1024 + 17, '\0');
                  // The pattern repeats every 251 bytes, a prime, so pieces of a power-of-two size
                  // that were swapped or repeated would not match.
                  for (std::size_t i = 0; i < big.size(); ++i)
                    big[i] = static_cast<char>(i * 7 % 251);
                  const std::string file = p.tree.Write("big.bit", big);
                  std::string got;
                  int pieces = 0;
                  ReadFileChunks(file, [&](std::string_view bytes) {
                    got.append(bytes);
                    ++pieces;
                  });
                  EXPECT_EQ(got, big);
                  // One single piece would mean that the file had been read whole.
                  EXPECT_GT(pieces, 1);
                  return 0;
                },
                [](Place&) {}},
        NameRow{"ReadInPiecesOfAMissingFile",
                [](Place& p) {
                  bool called = false;
                  ReadFileChunks(p.tree / "none",
                                 [&](std::string_view) { called = true; });
                  // A missing file is told only by the error state; the callback must not run, not
                  // even with an empty piece.
                  EXPECT_FALSE(called);
                  return DOSERR_FILE_NOT_FOUND;
                },
                [](Place&) {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(FileLayerErrorState, IsEachThreadsOwn) {
  TempDir dir;
  // Clears what an earlier call on this thread may have left, which the last check would otherwise
  // take for the other thread's error.
  ClearDosError();
  std::thread([&] {
    ReadFileChunks(dir / "none", [](std::string_view) {});
    EXPECT_EQ(WhichError(), DOSERR_FILE_NOT_FOUND);
  }).join();
  // The other thread has been joined, so its error is already set; a state shared between threads
  // would show up here.
  EXPECT_FALSE(DosError());
}

} // namespace
} // namespace kelt
