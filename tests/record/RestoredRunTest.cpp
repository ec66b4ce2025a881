// A step restored from a result cache is recorded as a run of no program:
// the record keeps where it came from whole, in a new record and in one an
// older KELT made; every reader calls it a good run; how long the step
// takes is what its real runs say; its words name the store, when the
// cached run was made (in this computer's zone) and the time saved.
#include "tests/flow/FlowFixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace kelt::flow::test {
namespace {

using C = ChartStep;

const std::string kKey(64, 'e');

RunRow Restored(RunRow run) {
  run.command.clear();
  run.log = "/p/COUNTER.OUT";
  run.errors = 0;
  run.warnings = 2;
  run.restored =
      RestoredFrom{"team", "2027-01-03T18:02:00Z", "3.0", kKey, 2'472'000};
  return run;
}

// The columns of the runs table before step failures (the first form),
// and with them but before restores.
const char* const kBeforeStepFailures =
    "CREATE TABLE runs (id INTEGER PRIMARY KEY, session INTEGER NOT NULL,"
    " step INTEGER NOT NULL, design TEXT NOT NULL, command TEXT NOT NULL,"
    " directory TEXT NOT NULL, started INTEGER NOT NULL,"
    " ended INTEGER NOT NULL, started_ok INTEGER NOT NULL,"
    " start_error TEXT NOT NULL, waited INTEGER NOT NULL,"
    " exited INTEGER NOT NULL, exit_code INTEGER NOT NULL,"
    " crashed INTEGER NOT NULL, log TEXT NOT NULL,"
    " errors INTEGER NOT NULL, warnings INTEGER NOT NULL,"
    " stopped INTEGER NOT NULL DEFAULT 0,"
    " interrupted INTEGER NOT NULL DEFAULT 0,"
    " owner INTEGER NOT NULL DEFAULT 0)";
const char* const kBeforeRestores =
    "CREATE TABLE runs (id INTEGER PRIMARY KEY, session INTEGER NOT NULL,"
    " step INTEGER NOT NULL, design TEXT NOT NULL, command TEXT NOT NULL,"
    " directory TEXT NOT NULL, started INTEGER NOT NULL,"
    " ended INTEGER NOT NULL, started_ok INTEGER NOT NULL,"
    " start_error TEXT NOT NULL, waited INTEGER NOT NULL,"
    " exited INTEGER NOT NULL, exit_code INTEGER NOT NULL,"
    " crashed INTEGER NOT NULL, log TEXT NOT NULL,"
    " errors INTEGER NOT NULL, warnings INTEGER NOT NULL,"
    " stopped INTEGER NOT NULL DEFAULT 0,"
    " interrupted INTEGER NOT NULL DEFAULT 0,"
    " owner INTEGER NOT NULL DEFAULT 0,"
    " step_failure TEXT NOT NULL DEFAULT '')";

struct OlderRecord {
  const char* name;
  const char* schema; // nullptr: the record as this KELT makes it
  const char* oldRow;
};

class RecordOfRestores : public FlowProject,
                         public ::testing::WithParamInterface<OlderRecord> {};

TEST_P(RecordOfRestores, KeepsARestoredRunWholeBesideTheOldRuns) {
  const OlderRecord& older = GetParam();
  record.Close();
  const std::string path = dir / kRunRecordFileName;
  if (older.schema != nullptr) {
    std::filesystem::remove(path);
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "older");
      db.setDatabaseName(QString::fromStdString(path));
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec(older.schema));
      ASSERT_TRUE(q.exec(older.oldRow)) << q.lastError().text().toStdString();
      db.close();
    }
    QSqlDatabase::removeDatabase("older");
  }
  {
    RunRecord opened;
    ASSERT_TRUE(opened.Open(path)) << opened.Error();
    ASSERT_TRUE(opened.Add(Restored(Run(C::Implementation, "", 30, 31))))
        << opened.Error();
    ASSERT_TRUE(opened.Add(Run(C::Implementation, "qbuild c", 50, 90)))
        << opened.Error();
  }
  RunRecord reopened;
  ASSERT_TRUE(reopened.Open(path)) << reopened.Error();
  const std::vector<RunRow> runs = reopened.Runs(std::nullopt, "", 10);
  ASSERT_EQ(runs.size(), older.schema != nullptr ? 3u : 2u);
  // A run of a program keeps no restore.
  EXPECT_FALSE(runs[0].restored.has_value());
  const RunRow& got = runs[1];
  ASSERT_TRUE(got.restored.has_value());
  EXPECT_EQ(*got.restored, *Restored(RunRow()).restored);
  EXPECT_EQ(got.log, "/p/COUNTER.OUT");
  EXPECT_EQ(got.warnings, 2);
  EXPECT_FALSE(RunFailed(got));
  EXPECT_EQ(RunResultText(got), "ok");
  EXPECT_EQ(reopened.Runs(C::Implementation, "ok", 10).size(), runs.size());
  if (older.schema != nullptr) {
    EXPECT_EQ(runs[2].command, "qbuild a");
    EXPECT_FALSE(runs[2].restored.has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordOfRestores,
    ::testing::Values(
        OlderRecord{"new", nullptr, nullptr},
        OlderRecord{"before_step_failures", kBeforeStepFailures,
                    "INSERT INTO runs VALUES (1, 1, 2, 'top.1', 'qbuild a',"
                    " '/p', 10000, 20000, 1, '', 1, 1, 0, 0, '', -1, -1, 0, 0,"
                    " 0)"},
        OlderRecord{"before_restores", kBeforeRestores,
                    "INSERT INTO runs VALUES (1, 1, 2, 'top.1', 'qbuild a',"
                    " '/p', 10000, 20000, 1, '', 1, 1, 0, 0, '', -1, -1, 0, 0,"
                    " 0, '')"}),
    [](const auto& row) { return std::string(row.param.name); });

// A restore takes a moment; the step's tools take what their runs took.
TEST_F(FlowProject, ARestoreIsNoPartOfHowLongTheStepTakes) {
  Record(Run(C::Implementation, "qbuild", 0, 40));
  Record(Restored(Run(C::Implementation, "", 1000, 1001)));
  Record(Restored(Run(C::Implementation, "", 2000, 2001)));
  EXPECT_EQ(record.ExpectedDuration("top.1", C::Implementation),
            std::chrono::seconds(40));
  // It is the step's last session all the same.
  const std::vector<RunRow> last =
      record.LastSession("top.1", C::Implementation);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_TRUE(last[0].restored.has_value());
}

// The words in a fixed zone, so that the time of making is known.
class InZone : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ"))
      m_old = tz;
    setenv("TZ", "CET-1", 1);
    tzset();
  }
  void TearDown() override {
    if (m_old)
      setenv("TZ", m_old->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  std::optional<std::string> m_old;
};

struct WordsCase {
  const char* name;
  RestoredFrom from;
  const char* words;
};

class RestoredWordsOf : public InZone,
                        public ::testing::WithParamInterface<WordsCase> {};

TEST_P(RestoredWordsOf, NameTheStoreTheTimeAndWhatWasSaved) {
  const WordsCase& c = GetParam();
  EXPECT_EQ(RestoredWords(c.from), c.words);
  RunRow run;
  run.command = "qbuild";
  EXPECT_EQ(RunCommandText(run), "qbuild");
  run.restored = c.from;
  EXPECT_EQ(RunCommandText(run), c.words);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RestoredWordsOf,
    ::testing::Values(
        WordsCase{"team_minutes",
                  {"team", "2027-01-03T17:02:00Z", "3.0", kKey, 2'472'000},
                  "restored from the team cache (made 2027-01-03 18:02, 41:12 "
                  "saved)"},
        WordsCase{"local_seconds_rounded",
                  {"local", "2027-01-03T23:30:59Z", "3.0", kKey, 40'600},
                  "restored from the local cache (made 2027-01-04 00:30, 0:41 "
                  "saved)"},
        WordsCase{"shared_hours",
                  {"shared", "2027-06-30T08:00:00Z", "3.0", kKey, 3'723'000},
                  "restored from the shared cache (made 2027-06-30 09:00, "
                  "1:02:03 saved)"},
        WordsCase{"nothing_saved",
                  {"local", "2027-01-03T17:02:00Z", "3.0", kKey, 0},
                  "restored from the local cache (made 2027-01-03 18:02, 0:00 "
                  "saved)"},
        WordsCase{"a_time_of_no_known_form_as_it_is",
                  {"team", "yesterday", "3.0", kKey, 61'000},
                  "restored from the team cache (made yesterday, 1:01 "
                  "saved)"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace kelt::flow::test
