// A stopped run in the run record: judged failed with its own text and
// result, kept through the database, and an older database without the
// column gets it on opening.
#include "record/RunRecord.h"

#include "tests/support/TempDir.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace kelt::flow {
namespace {

// Has both crashed and stopped set, as a tool ended by a signal would. This lets the tests show
// that the stop decides the wording.
RunRow StoppedRow() {
  RunRow row;
  row.session = 7;
  row.step = ChartStep::FunctionalSimulation;
  row.design = "CPU.1";
  row.command = "snl cpu.1 > snl.log";
  row.waited = true;
  row.exited = true;
  row.crashed = true;
  row.exitCode = 15;
  row.stopped = true;
  return row;
}

// The text names only the first word of the command, "snl", and takes the time from the function
// passed in.
TEST(StoppedRun, FailsWithItsOwnTextAndResult) {
  const RunRow row = StoppedRow();
  EXPECT_TRUE(RunFailed(row));
  EXPECT_EQ(RunResultText(row), "stopped");
  EXPECT_EQ(RunFailureText(row, [](RunClock::time_point) { return "T"; }),
            "snl was stopped at T");
}

TEST(StoppedRun, KeptThroughTheRecord) {
  test::TempDir dir;
  RunRecord record;
  ASSERT_TRUE(record.Open(dir / kRunRecordFileName)) << record.Error();
  ASSERT_TRUE(record.Add(StoppedRow())) << record.Error();
  // The "failed" filter has to find a stopped run too, though its result text is "stopped".
  const auto runs = record.Runs(std::nullopt, "failed", 10);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].stopped);
  // A stopped run must not move the time of the last good end, which is empty here because no
  // other run exists.
  EXPECT_FALSE(record.LastGoodEnd("CPU.1", ChartStep::FunctionalSimulation));
}

TEST(StoppedRun, OlderRecordGetsTheColumn) {
  test::TempDir dir;
  const std::string path = dir / kRunRecordFileName;
  {
    // The table as records made before stopping existed have it.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old_record");
    db.setDatabaseName(QString::fromStdString(path));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    // This table has no column for stopped runs, so opening it makes the record add one.
    ASSERT_TRUE(q.exec(
        "CREATE TABLE runs (id INTEGER PRIMARY KEY, session INTEGER NOT NULL,"
        " step INTEGER NOT NULL, design TEXT NOT NULL, command TEXT NOT NULL,"
        " directory TEXT NOT NULL, started INTEGER NOT NULL,"
        " ended INTEGER NOT NULL, started_ok INTEGER NOT NULL,"
        " start_error TEXT NOT NULL, waited INTEGER NOT NULL,"
        " exited INTEGER NOT NULL, exit_code INTEGER NOT NULL,"
        " crashed INTEGER NOT NULL, log TEXT NOT NULL,"
        " errors INTEGER NOT NULL, warnings INTEGER NOT NULL)"));
    // NULL as the primary key lets SQLite choose the id. The row has exit code 0 and no errors, so
    // it counts as good.
    ASSERT_TRUE(q.exec("INSERT INTO runs VALUES (NULL, 1, 1, 'CPU.1', 'snl',"
                       " '/p', 1, 2, 1, '', 1, 1, 0, 0, '', 0, 0)"));
    db.close();
  }
  // Comes after the block because Qt wants no QSqlDatabase or QSqlQuery alive on a connection that
  // is removed.
  QSqlDatabase::removeDatabase("old_record");

  RunRecord record;
  ASSERT_TRUE(record.Open(path)) << record.Error();
  const auto old = record.Runs(std::nullopt, "", 10);
  ASSERT_EQ(old.size(), 1u);
  // A row from before the column existed reads as not stopped.
  EXPECT_FALSE(old[0].stopped);
  ASSERT_TRUE(record.Add(StoppedRow())) << record.Error();
  // Only the new row matches: the old one must not become a failure through the added column.
  EXPECT_EQ(record.Runs(std::nullopt, "failed", 10).size(), 1u);
}

} // namespace
} // namespace kelt::flow
