// A run record that is no sound record of KELT's, from its first page on or
// found so under way: set aside under another name and a new one started,
// or, where it is not KELT's to move, named in one message; either way the
// next run is recorded.
#include "record/RecordCheck.h"
#include "record/RunRecord.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

namespace kelt::flow::test {
namespace {

namespace fs = std::filesystem;

RunRow Download(std::int64_t session) {
  RunRow run;
  run.design = "top.1";
  run.step = ChartStep::Download;
  run.command = "kdebug";
  run.session = session;
  run.waited = run.exited = true;
  return run;
}

// A sound record of `runs` runs, last closed by KELT. The runs go in
// through one transaction of a connection of the test's own: one commit
// each would take seconds.
void GoodRecord(const std::string& path, int runs) {
  {
    RunRecord record;
    ASSERT_TRUE(record.Open(path)) << record.Error();
  }
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
    db.setDatabaseName(QString::fromStdString(path));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(
        q.exec(QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1"
                   " FROM n WHERE i < %1) INSERT INTO runs (session, step,"
                   " design, command, directory, started, ended, started_ok,"
                   " start_error, waited, exited, exit_code, crashed, log,"
                   " errors, warnings) SELECT i, 3, 'top' || i || '.1',"
                   " 'qbuild ' || hex(randomblob(50)), '/p', i, i, 1, '', 1,"
                   " 1, 0, 0, '', 0, 0 FROM n")
                   .arg(runs)))
        << q.lastError().text().toStdString();
    db.close();
  }
  QSqlDatabase::removeDatabase("fill");
  RunRecord record;
  ASSERT_TRUE(record.Open(path)) << record.Error();
}

std::string Bytes(const std::string& path) {
  return kelt::test::ReadBytes(path);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// An SQLite file of another program, made through its own connection.
void SqliteFile(const std::string& path, const std::vector<const char*>& sql) {
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
    db.setDatabaseName(QString::fromStdString(path));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    for (const char* statement : sql)
      ASSERT_TRUE(q.exec(statement)) << statement;
    db.close();
  }
  QSqlDatabase::removeDatabase("foreign");
}

// Runs the record's open as another user where this process is root, so
// that file modes count; restores this process's users at its end.
class AsOtherUser {
public:
  AsOtherUser() {
    if (::geteuid() != 0)
      return;
    m_dropped =
        ::setresgid(65534, 65534, 0) == 0 && ::setresuid(65534, 65534, 0) == 0;
  }
  ~AsOtherUser() {
    if (m_dropped) {
      (void)::setresuid(0, 0, 0);
      (void)::setresgid(0, 0, 0);
    }
  }
  AsOtherUser(const AsOtherUser&) = delete;
  AsOtherUser& operator=(const AsOtherUser&) = delete;

private:
  bool m_dropped = false;
};

struct Kind {
  const char* name;
  void (*prepare)(const std::string& path);
  // Set aside with a new record started; else named and worked around.
  bool setAside;
  const char* says;
  // Opened as another user when root runs the test.
  bool otherUser = false;
};

void PrintTo(const Kind& kind, std::ostream* os) {
  *os << kind.name;
}

const Kind kKinds[] = {
    {"TruncatedHeader",
     [](const std::string& path) {
       GoodRecord(path, 3);
       WriteBytes(path, Bytes(path).substr(0, 60));
     },
     true, "was damaged"},
    {"RandomBytes",
     [](const std::string& path) {
       std::mt19937 random(29);
       std::string bytes(8192, '\0');
       for (char& c : bytes)
         c = static_cast<char>(random());
       WriteBytes(path, bytes);
     },
     true, "was damaged"},
    {"ZeroedFirstPage",
     [](const std::string& path) {
       GoodRecord(path, 200);
       std::string bytes = Bytes(path);
       std::fill_n(bytes.begin(), 4096, '\0');
       WriteBytes(path, bytes);
     },
     true, "was damaged"},
    {"ForeignTables",
     [](const std::string& path) {
       SqliteFile(path, {"CREATE TABLE runs (name TEXT, size INTEGER)",
                         "INSERT INTO runs VALUES ('lap', 42)",
                         "CREATE TABLE laps (n INTEGER)"});
     },
     true, "its table runs has no column id"},
    {"ForeignViewOfOurName",
     [](const std::string& path) {
       SqliteFile(path, {"CREATE TABLE t (a INTEGER)",
                         "CREATE VIEW step_facts AS SELECT a FROM t"});
     },
     true, "its step_facts is a view"},
    {"Directory",
     [](const std::string& path) {
       fs::create_directory(path);
       std::ofstream(path + "/notes.txt") << "someone's";
     },
     false, "it is a directory; rename or remove it"},
    {"Unreadable",
     [](const std::string& path) {
       GoodRecord(path, 3);
       fs::permissions(path, fs::perms::none);
       // The other user may look into the project.
       fs::permissions(fs::path(path).parent_path(),
                       fs::perms::owner_all | fs::perms::group_exec |
                           fs::perms::others_exec);
     },
     false, "cannot be read: no permission", true},
};

class BrokenRecord : public ::testing::TestWithParam<Kind> {};

TEST_P(BrokenRecord, IsSetAsideOrNamedAndTheNextRunIsRecorded) {
  kelt::test::TempDir dir;
  const std::string path = dir / kRunRecordFileName;
  GetParam().prepare(path);
  const bool directory = fs::is_directory(path);
  const std::string before = directory ? "" : Bytes(path);

  RunRecord record;
  bool opened = false;
  {
    std::optional<AsOtherUser> user;
    if (GetParam().otherUser)
      user.emplace();
    opened = record.Open(path);
  }
  const std::string message = record.Error();
  EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    if (entry.path().filename().string().rfind("kelthist-damaged-", 0) == 0)
      aside.push_back(entry.path());

  if (GetParam().setAside) {
    EXPECT_TRUE(opened);
    // Kept byte for byte under the name the message gives.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(message.find(aside[0].string()), std::string::npos) << message;
    EXPECT_EQ(Bytes(aside[0].string()), before);
    EXPECT_TRUE(record.Runs(std::nullopt, "", 10).empty());
    EXPECT_TRUE(record.Add(Download(1))) << record.Error();
    record.Close();
    RunRecord next;
    ASSERT_TRUE(next.Open(path));
    EXPECT_TRUE(next.Error().empty()) << next.Error();
    EXPECT_EQ(next.Runs(std::nullopt, "", 10).size(), 1u);
  } else {
    // Not KELT's to move: left as it is, the run kept in memory.
    EXPECT_FALSE(opened);
    EXPECT_TRUE(aside.empty());
    EXPECT_EQ(fs::is_directory(path), directory);
    if (!directory) {
      EXPECT_EQ(Bytes(path), before);
    }
    EXPECT_FALSE(record.Add(Download(1)));
    EXPECT_EQ(record.Runs(std::nullopt, "", 10).size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BrokenRecord, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& row) {
                           return std::string(row.param.name);
                         });

// Fills every page from the middle of the file on with a byte pattern; the
// header and the schema stay readable.
void DamageSecondHalf(const std::string& path) {
  std::string bytes = Bytes(path);
  constexpr std::size_t kPage = 4096;
  const std::size_t pages = bytes.size() / kPage;
  ASSERT_GT(pages, 10u);
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(pages / 2 * kPage),
            bytes.end(), '\x55');
  WriteBytes(path, bytes);
}

TEST(RecordInUse, FoundDamagedByAStatementIsSetAsideAndTakesTheRun) {
  kelt::test::TempDir dir;
  const std::string path = dir / kRunRecordFileName;
  GoodRecord(path, 400);
  DamageSecondHalf(path);
  // Damage that leaves no trace in the file's stamp (a bad sector): the
  // open does not read every page of a record it knows sound.
  RememberChecked(path, *StampOf(path));
  RunRecord record;
  ASSERT_TRUE(record.Open(path));
  EXPECT_TRUE(record.Error().empty()) << record.Error();

  const std::int64_t id = record.Begin(Download(7));
  // The count reads every run and meets the damage.
  (void)record.CountRuns(std::nullopt, "failed");
  RunRow ended = Download(7);
  ended.exitCode = 1;
  EXPECT_TRUE(id != 0 ? record.Finish(id, ended) : record.Add(ended))
      << record.Error();
  EXPECT_NE(record.Error().find("was damaged"), std::string::npos)
      << record.Error();
  std::size_t aside = 0;
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    aside +=
        entry.path().filename().string().rfind("kelthist-damaged-", 0) == 0;
  EXPECT_EQ(aside, 1u);
  record.Close();

  RunRecord next;
  ASSERT_TRUE(next.Open(path)) << next.Error();
  EXPECT_TRUE(next.Error().empty()) << next.Error();
  const std::vector<RunRow> runs = next.Runs(std::nullopt, "", 10);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].exitCode, 1);
}

TEST(RecordInUse, ARunBegunBeforeTheRecordWasSetAsideEndsInANewRow) {
  kelt::test::TempDir dir;
  const std::string path = dir / kRunRecordFileName;
  GoodRecord(path, 400);
  RunRecord record;
  ASSERT_TRUE(record.Open(path));
  // Two runs under way when the damage is met; a third begins after.
  const std::int64_t first = record.Begin(Download(1));
  const std::int64_t second = record.Begin(Download(2));
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  record.Close();
  DamageSecondHalf(path);
  RememberChecked(path, *StampOf(path));
  ASSERT_TRUE(record.Open(path));
  (void)record.CountRuns(std::nullopt, "");
  ASSERT_NE(record.Error().find("was damaged"), std::string::npos)
      << record.Error();
  const std::int64_t third = record.Begin(Download(3));
  ASSERT_NE(third, 0) << record.Error();
  RunRow end = Download(1);
  end.exitCode = 3;
  EXPECT_TRUE(record.Finish(first, end)) << record.Error();
  end = Download(2);
  end.exitCode = 4;
  EXPECT_TRUE(record.Finish(second, end)) << record.Error();
  // Neither end took the place of the run begun in the new record.
  std::vector<int> codes;
  for (const RunRow& run : record.Runs(std::nullopt, "", 10))
    codes.push_back(run.session == 3 ? -1 : run.exitCode);
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<int>{-1, 3, 4}));
}

TEST(RecordCheck, AFileChangedBehindKeltsBackIsCheckedAtItsOpen) {
  kelt::test::TempDir dir;
  const std::string path = dir / kRunRecordFileName;
  GoodRecord(path, 400);
  // Closed by KELT: known sound as it is.
  ASSERT_TRUE(CheckedStamp(path).has_value());
  EXPECT_EQ(CheckedStamp(path), StampOf(path));
  // The same bytes copied back over it, as a restore from a backup does,
  // with the damage: another file, checked whole.
  const std::string copy = dir / "copy.db";
  fs::copy_file(path, copy);
  DamageSecondHalf(copy);
  fs::rename(copy, path);
  RunRecord record;
  EXPECT_TRUE(record.Open(path));
  EXPECT_NE(record.Error().find("was damaged"), std::string::npos)
      << record.Error();
}

} // namespace
} // namespace kelt::flow::test
