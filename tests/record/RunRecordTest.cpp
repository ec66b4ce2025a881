// The run record on disk: what it keeps, what it gives back, and how it
// behaves when the database cannot be used.
#include "tests/flow/FlowFixture.h"

#include "tests/support/Mounts.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace kelt::flow::test {
namespace {

using C = ChartStep;

// The run is written through the fixture's record, which is then closed, and read back through a
// second one. What is compared therefore comes from the file and not from memory.
TEST_F(FlowProject, KeepsEveryFieldOfARun) {
  RunRow run = Run(C::FunctionalSimulation, "snl top.1 > snl.log", 5, 9, 0);
  run.log = dir / "snl.log";
  run.errors = 1;
  run.warnings = 4;
  Record(run);
  record.Close();
  RunRecord reopened;
  ASSERT_TRUE(reopened.Open(dir / kRunRecordFileName)) << reopened.Error();
  const std::vector<RunRow> runs = reopened.Runs(std::nullopt, "", 10);
  ASSERT_EQ(runs.size(), 1u);
  const RunRow& got = runs.front();
  EXPECT_EQ(got.session, run.session);
  EXPECT_EQ(got.step, C::FunctionalSimulation);
  EXPECT_EQ(got.design, "top.1");
  EXPECT_EQ(got.command, "snl top.1 > snl.log");
  EXPECT_EQ(got.directory, dir.Path());
  EXPECT_EQ(got.started, At(5));
  EXPECT_EQ(got.ended, At(9));
  EXPECT_EQ(got.log, dir / "snl.log");
  EXPECT_EQ(got.errors, 1);
  EXPECT_EQ(got.warnings, 4);
  // The run was given exit code 0, so it is the one counted error that makes it failed; the four
  // warnings alone would not.
  EXPECT_TRUE(RunFailed(got));
}

// A step that found its own reason to fail after its programs ended well
// keeps it on the run: every reader (the filter, the session's judgement)
// then calls the run failed, for that reason.
TEST_F(FlowProject, AStepsOwnFailureFailsItsRunForEveryReader) {
  // A plain good run beside the failing one lets the filters be checked both ways: "failed" must
  // find only `qbuild b`, "ok" only this one.
  Record(Run(C::Implementation, "qbuild a", 10, 20, 0));
  RunRow run = Run(C::Implementation, "qbuild b", 30, 40, 0);
  run.stepFailure = "B.bit was not found (/p/B.bit)";
  Record(run);
  record.Close();
  RunRecord reopened;
  ASSERT_TRUE(reopened.Open(dir / kRunRecordFileName)) << reopened.Error();
  const std::vector<RunRow> runs = reopened.Runs(std::nullopt, "", 10);
  ASSERT_EQ(runs.size(), 2u);
  // Runs come newest first, so index 0 is `qbuild b`, recorded last, and index 1 the good `qbuild
  // a`.
  EXPECT_EQ(runs[0].stepFailure, run.stepFailure);
  EXPECT_TRUE(RunFailed(runs[0]));
  EXPECT_EQ(RunResultText(runs[0]), "failed");
  EXPECT_FALSE(RunFailed(runs[1]));
  ASSERT_EQ(reopened.Runs(C::Implementation, "failed", 10).size(), 1u);
  EXPECT_EQ(reopened.Runs(C::Implementation, "failed", 10)[0].command,
            "qbuild b");
  EXPECT_EQ(reopened.Runs(C::Implementation, "ok", 10).size(), 1u);
  // A formatter that ignores the time keeps the expected text free of zone and clock: the failure
  // ends in "at T" whatever the run's end.
  const auto time = [](RunClock::time_point) { return std::string("T"); };
  const std::optional<SessionOutcome> outcome = JudgeSession({runs[0]}, time);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_TRUE(outcome->failed);
  EXPECT_EQ(outcome->failure, "B.bit was not found (/p/B.bit) at T");
}

// A record written before runs kept their step's own failure opens, keeps
// its runs and takes the new ones.
TEST_F(FlowProject, ARecordWithoutStepFailuresGetsThem) {
  // The fixture's record has this path open. It is closed before the file is removed, so that no
  // connection holds on to the deleted file while an older one is built in its place.
  record.Close();
  const std::string path = dir / kRunRecordFileName;
  std::filesystem::remove(path);
  {
    // The inner scope destroys both the query and the connection object before `removeDatabase`;
    // Qt warns of a connection still in use if either is alive then.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "older");
    db.setDatabaseName(QString::fromStdString(path));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    // This table has twenty columns and ends at `owner`, with no `step_failure`. The insert below
    // names no columns, so its values must match these in number and order.
    ASSERT_TRUE(q.exec(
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
        " owner INTEGER NOT NULL DEFAULT 0)"));
    // The row ends well but has -1 for both errors and warnings. It must not read as failed below,
    // so a count of -1 is not taken for errors found.
    ASSERT_TRUE(q.exec("INSERT INTO runs VALUES (1, 1, 2, 'top.1', 'qbuild a',"
                       " '/p', 10000, 20000, 1, '', 1, 1, 0, 0, '', -1, -1, 0,"
                       " 0, 0)"));
    db.close();
  }
  QSqlDatabase::removeDatabase("older");
  RunRecord older;
  ASSERT_TRUE(older.Open(path)) << older.Error();
  RunRow run = Run(C::Implementation, "qbuild b", 30, 40, 0);
  run.stepFailure = "B.bit was not found";
  ASSERT_TRUE(older.Add(run)) << older.Error();
  const std::vector<RunRow> runs = older.Runs(std::nullopt, "", 10);
  ASSERT_EQ(runs.size(), 2u);
  // The failure text can only come back if opening the older file gave its table a place for it.
  EXPECT_EQ(runs[0].stepFailure, "B.bit was not found");
  EXPECT_EQ(runs[1].command, "qbuild a");
  EXPECT_FALSE(RunFailed(runs[1]));
}

// Names that are not UTF-8 (Latin-1 designs) come back byte for byte, and
// two that differ only there keep runs of their own.
TEST_F(FlowProject, NamesThatAreNotUtf8KeepTheirBytesAndTheirRuns) {
  // The first two names are not valid UTF-8 and differ in one byte, so a lossy conversion would
  // turn both into the same text. The third spells the same letter as the first, but in UTF-8, and
  // must stay apart from it too. A `\x` escape takes in every hex digit after it, so the character
  // that follows each one matters when these are edited.
  const std::vector<std::string> designs = {"caf\xE9.1", "caf\xE8.1",
                                            "caf\xC3\xA9.1"};
  for (std::size_t i = 0; i < designs.size(); ++i) {
    // The runs lie at 0 to 1, 2 to 3 and 4 to 5, so no two of them overlap.
    RunRow run =
        Run(C::FunctionalSimulation, "snl " + designs[i] + " > snl.log",
            2 * static_cast<int>(i), 2 * static_cast<int>(i) + 1);
    run.design = designs[i];
    run.directory = dir / "d\xE9p\xF4t";
    run.log = dir / ("d\xE9p\xF4t/" + designs[i] + ".log");
    run.startError = designs[i] + ": not found";
    Record(run);
  }
  record.Close();
  RunRecord reopened;
  ASSERT_TRUE(reopened.Open(dir / kRunRecordFileName)) << reopened.Error();
  for (const std::string& name : designs) {
    const std::vector<RunRow> runs =
        reopened.LastSession(name, C::FunctionalSimulation);
    // One row alone would not prove the names were kept apart, since a merged lookup could return
    // another design's run. The fields below are therefore compared byte for byte as well.
    ASSERT_EQ(runs.size(), 1u) << name;
    EXPECT_EQ(runs[0].design, name);
    EXPECT_EQ(runs[0].command, "snl " + name + " > snl.log");
    EXPECT_EQ(runs[0].directory, dir / "d\xE9p\xF4t");
    EXPECT_EQ(runs[0].log, dir / ("d\xE9p\xF4t/" + name + ".log"));
    EXPECT_EQ(runs[0].startError, name + ": not found");
  }
  // The warnings of a good run, by a log whose name is not UTF-8.
  const std::string log = dir / "caf\xE9.log";
  ASSERT_TRUE(reopened.KeepGoodWarnings(log, {"Warning: pin P\xE9"}));
  EXPECT_EQ(reopened.GoodWarnings(log),
            std::vector<std::string>{"Warning: pin P\xE9"});
  // Nothing was kept for this log. Its name differs from the other in one byte, so an answer here
  // would mean that the two had been merged.
  EXPECT_EQ(reopened.GoodWarnings(dir / "caf\xE8.log"),
            std::vector<std::string>{});
}

TEST_F(FlowProject, ListsNewestFirstWithFilters) {
  Record(Run(C::Implementation, "qbuild a", 10, 20, 0));
  Record(Run(C::Implementation, "qbuild b", 30, 40, 2));
  Record(Run(C::Download, "kdebug", 50, 60, 0));
  // A run neither waited for nor exited is "left running": it has no outcome, so neither the "ok"
  // nor the "failed" filter may list it.
  RunRow left = Run(C::Implementation, "kdesk.exe", 70, 70);
  left.waited = false;
  left.exited = false;
  Record(left);
  // Joining the commands into one string checks with a single comparison which runs are listed and
  // in what order. The limit of 10 is above the four runs recorded, so it cuts nothing off.
  auto commands = [this](std::optional<C> step, const std::string& result) {
    std::string out;
    for (const RunRow& r : record.Runs(step, result, 10))
      out += r.command + ";";
    return out;
  };
  EXPECT_EQ(commands(std::nullopt, ""), "kdesk.exe;kdebug;qbuild b;qbuild a;");
  EXPECT_EQ(commands(C::Implementation, "failed"), "qbuild b;");
  EXPECT_EQ(commands(C::Implementation, "ok"), "qbuild a;");
  EXPECT_EQ(commands(std::nullopt, "left running"), "kdesk.exe;");
  // Four runs are stored, so a result of two shows that the limit is applied.
  EXPECT_EQ(record.Runs(std::nullopt, "", 2).size(), 2u);
}

TEST_F(FlowProject, ExpectedTimeIsTheMedianOfRecentGoodSessions) {
  // With no run recorded there is no estimate at all, rather than one of zero.
  EXPECT_FALSE(record.ExpectedDuration("top.1", C::Implementation));
  // The values tell the rule from its near misses. The last five sorted are 10, 20, 30, 40, 500,
  // with median 30, while their mean would be 120. If the failed session of 900 counted, the last
  // five would be 20, 30, 40, 500, 900 and the median 40.
  const int durations[] = {100, 10, 40, 30, 20, 500};
  int start = 0;
  for (int d : durations) {
    Record(Run(C::Implementation, "qbuild", start, start + d, 0));
    // Sessions start 1000 seconds apart and the longest good one takes 500, so they never overlap.
    start += 1000;
  }
  // A failed session does not count.
  Record(Run(C::Implementation, "qbuild", start, start + 900, 1));
  // The last five good ones: 10, 40, 30, 20, 500.
  EXPECT_EQ(record.ExpectedDuration("top.1", C::Implementation),
            std::chrono::seconds(30));
  // The estimate belongs to one design: sessions of `top.1` give none for another.
  EXPECT_FALSE(record.ExpectedDuration("other.1", C::Implementation));
}

// The log read in the viewer within the step's session is no part of the
// step's time, whether it was opened before the tool or after it.
TEST_F(FlowProject, ExpectedTimeIsTheToolsNotTheViewers) {
  // Each tool run takes 20 seconds. Measured from first start to last end, the sessions would take
  // 600, 40 and 30 seconds, with a median of 40, so counting the viewer would show.
  const struct {
    int toolStart, toolEnd, viewerStart, viewerEnd;
  } sessions[] = {
      {0, 20, 25, 600}, // the log read after the run
      {1000, 1020, 1030, 1040},
      {2000, 2020, 1990, 1995}, // the old log looked at first
  };
  for (const auto& s : sessions) {
    const RunRow tool = Run(C::FunctionalSimulation, "snl top.1 > snl.log",
                            s.toolStart, s.toolEnd);
    Record(tool);
    // Passing the tool's session number puts the viewer in the same session. Its row is added
    // after the tool's even in the third case, where it started earlier, so row order does not
    // tell which is the tool.
    Record(Run(C::FunctionalSimulation, "notepad snl.log", s.viewerStart,
               s.viewerEnd, 0, tool.session));
  }
  EXPECT_EQ(record.ExpectedDuration("top.1", C::FunctionalSimulation),
            std::chrono::seconds(20));
}

TEST_F(FlowProject, TwoRecordsOnOneProjectBothWrite) {
  RunRecord second;
  // The fixture's record stays open on the same file, so two connections are live at once and
  // their writes alternate in the loop below.
  ASSERT_TRUE(second.Open(dir / kRunRecordFileName)) << second.Error();
  for (int i = 0; i < 20; ++i) {
    Record(Run(C::Implementation, "first", i * 10, i * 10 + 1));
    ASSERT_TRUE(second.Add(Run(C::Download, "second", i * 10 + 2, i * 10 + 3)))
        << second.Error();
  }
  EXPECT_EQ(record.Runs(std::nullopt, "", 100).size(), 40u);
  // The second record added only downloads. The 20 implementation runs it lists were written by
  // the first one, so each sees the other's rows.
  EXPECT_EQ(second.Runs(C::Implementation, "", 100).size(), 20u);
}

TEST_F(FlowProject, ALockedDatabaseKeepsTheRunInMemory) {
  // Another process holds the write lock past the busy wait.
  QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "locker");
  // The lock is held by a separate, named connection in this same process; SQLite locks
  // connections out of each other's way even there.
  other.setDatabaseName(QString::fromStdString(dir / kRunRecordFileName));
  ASSERT_TRUE(other.open());
  {
    QSqlQuery lock(other);
    // An exclusive transaction keeps every other connection from writing until it ends, so the
    // `Add` below cannot get through however long it waits.
    ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
    EXPECT_FALSE(record.Add(Run(C::Implementation, "qbuild", 1, 2, 2)));
    EXPECT_NE(record.Error().find("did not take a run"), std::string::npos);
    EXPECT_TRUE(lock.exec("ROLLBACK"));
  }
  other.close();
  // Assigning an empty object drops this variable's hold on the connection. Without it
  // `removeDatabase` would find the connection still in use.
  other = QSqlDatabase();
  QSqlDatabase::removeDatabase("locker");
  // The state still sees the run.
  EXPECT_EQ(Derive(C::Implementation).state, StepState::Failed);
}

// One way to make a record's path unusable: `prepare` gets the path before the record is opened,
// and `error` is a part of the message expected afterwards. `prepare` is a plain function pointer,
// so a lambda given for it can capture nothing.
struct Unusable {
  const char* what;
  void (*prepare)(const std::string& path);
  const char* error;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes. It has to stay in the namespace of the type.
void PrintTo(const Unusable& u, std::ostream* os) {
  *os << u.what;
}

// A failed download goes into the record; it must still be seen.
void ExpectKeptInMemory(RunRecord& record) {
  // The counts of one below hold only if the record handed in has no failed run and no download of
  // `top.1` yet.
  RunRow run;
  run.design = "top.1";
  run.step = ChartStep::Download;
  run.command = "kdebug";
  run.session = 1;
  run.waited = true;
  run.exited = true;
  run.exitCode = 1;
  // False says the run did not reach the file; the two reads after it must find the run all the
  // same.
  EXPECT_FALSE(record.Add(run));
  EXPECT_EQ(record.LastSession("top.1", ChartStep::Download).size(), 1u);
  EXPECT_EQ(record.Runs(std::nullopt, "failed", 10).size(), 1u);
}

class UnusableRecord : public ::testing::TestWithParam<Unusable> {};

TEST_P(UnusableRecord, SaysSoInOneLineAndWorksInMemory) {
  kelt::test::TempDir dir;
  // The record lies one level down, so that a case can remove its parent directory and leave the
  // temporary directory itself in place.
  const std::string path = dir / (std::string("sub/") + kRunRecordFileName);
  std::filesystem::create_directory(dir / "sub");
  GetParam().prepare(path);
  RunRecord record;
  // The result is not checked here; the message and the behaviour in memory are what count.
  record.Open(path);
  EXPECT_NE(record.Error().find(GetParam().error), std::string::npos)
      << record.Error();
  EXPECT_EQ(record.Error().find('\n'), std::string::npos);
  ExpectKeptInMemory(record);
}

INSTANTIATE_TEST_SUITE_P(Files, UnusableRecord,
                         ::testing::Values(Unusable{
                             "missing directory",
                             [](const std::string& path) {
                               // SQLite creates a missing database file but not a missing
                               // directory, so the open has nowhere to put the record.
                               std::filesystem::remove_all(
                                   std::filesystem::path(path).parent_path());
                             },
                             "cannot be created"}));

TEST(ReadOnlyRecord, IsReadButTakesNoRuns) {
  kelt::test::TempDir dir;
  const std::string sub = dir.MakeDir("ro");
  const std::string path = sub + "/" + kRunRecordFileName;
  {
    // The record and its one run must be written, and the connection closed, before the directory
    // is made read-only.
    RunRecord fresh;
    ASSERT_TRUE(fresh.Open(path)) << fresh.Error();
    RunRow old;
    old.design = "top.1";
    old.step = ChartStep::Implementation;
    old.command = "qbuild";
    old.session = 9;
    old.waited = old.exited = true;
    ASSERT_TRUE(fresh.Add(old));
  }
  // Declared after `dir`, the guard is destroyed before it, so its own cleanup comes before the
  // temporary directory's.
  kelt::test::ReadOnlyDir guard(sub);
  if (!guard.Available())
    GTEST_SKIP() << "no read-only directory can be made here";
  RunRecord record;
  // True together with a message: the stored runs can be read, though new ones cannot be written.
  // Callers must not take a non-empty `Error` for a failed open.
  EXPECT_TRUE(record.Open(path));
  EXPECT_NE(record.Error().find("is read-only"), std::string::npos)
      << record.Error();
  EXPECT_EQ(record.Runs(std::nullopt, "", 10).size(), 1u);
  ExpectKeptInMemory(record);
}

TEST(FullDiskRecord, KeepsTheRunInMemory) {
  kelt::test::SmallDisk disk(64 * 1024);
  if (!disk.Available())
    GTEST_SKIP() << "no small disk can be mounted here";
  RunRecord record;
  // The record is opened while there is still room, so that what fails later is the write of a run
  // and not the creation of the file.
  ASSERT_TRUE(record.Open(disk.Path() + "/" + kRunRecordFileName))
      << record.Error();
  disk.Fill();
  // Enough text that the row cannot fit in the pages already there.
  RunRow run;
  run.design = "top.1";
  run.step = ChartStep::Download;
  // 200000 characters are about three times 64 * 1024 = 65536, so no free space left inside the
  // file could take the row.
  run.command = std::string(200000, 'k');
  run.session = 1;
  run.waited = run.exited = true;
  run.exitCode = 1;
  EXPECT_FALSE(record.Add(run));
  EXPECT_NE(record.Error().find("did not take a run"), std::string::npos)
      << record.Error();
  EXPECT_EQ(record.Runs(std::nullopt, "failed", 10).size(), 1u);
}

} // namespace
} // namespace kelt::flow::test

namespace kelt::flow::test {
namespace {

// Makes the row's owner a process that has ended.
void OwnedByAnEndedProcess(const std::string& path, std::int64_t id) {
  // A child that ends at once supplies a real process id with no process behind it. The wait below
  // matters: until it is reaped, an ended child still exists as a zombie and its id could pass for
  // a live one.
  const pid_t child = ::fork();
  // `_exit` ends the child without running exit handlers or flushing buffers copied from the test
  // process.
  if (child == 0)
    ::_exit(0);
  ::waitpid(child, nullptr, 0);
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "owner");
  db.setDatabaseName(QString::fromStdString(path));
  // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
  // with the owner unchanged.
  ASSERT_TRUE(db.open());
  {
    QSqlQuery q(db);
    ASSERT_TRUE(
        q.exec(QStringLiteral("UPDATE runs SET owner = %1 WHERE id = %2")
                   .arg(child)
                   .arg(id)));
  }
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase("owner");
}

TEST_F(FlowProject, ARunIsInTheRecordFromItsStartAndRunningUntilItEnds) {
  Record(Run(C::Implementation, "qbuild", 10, 20, 0));
  RunRow run = Run(C::Implementation, "qbuild", 30, 30);
  run.waited = run.exited = false;
  const std::int64_t id = record.Begin(run);
  // `Begin` returns the row's id, which `Finish` needs later; 0 means that no row was made.
  ASSERT_NE(id, 0) << record.Error();
  std::vector<RunRow> runs = record.Runs(std::nullopt, "", 10);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(RunResultText(runs.front()), "running");
  // Not part of a session yet: the last one is still the good one before.
  ASSERT_EQ(record.LastSession("top.1", C::Implementation).size(), 1u);
  // The end at 20 identifies the earlier run; the one under way has 30 as its provisional end.
  EXPECT_EQ(record.LastSession("top.1", C::Implementation)[0].ended, At(20));
  EXPECT_TRUE(record.Runs(std::nullopt, "failed", 10).empty());

  run.ended = At(45);
  run.waited = run.exited = true;
  run.exitCode = 2;
  // `Finish` fills in the row that `Begin` made. The count below stays at two, where a second row
  // for the same run would make it three.
  ASSERT_TRUE(record.Finish(id, run)) << record.Error();
  runs = record.Runs(std::nullopt, "", 10);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(RunResultText(runs.front()), "failed");
  EXPECT_EQ(runs.front().ended, At(45));
  EXPECT_EQ(Derive(C::Implementation).state, StepState::Failed);
}

TEST_F(FlowProject, ARunWhoseKeltEndedFirstIsInterrupted) {
  RunRow run = Run(C::FunctionalSimulation, "snl top.1 > snl.log", 30, 30);
  run.waited = run.exited = false;
  const std::int64_t id = record.Begin(run);
  ASSERT_NE(id, 0) << record.Error();
  // The owner is changed through another connection, so the record is closed first and a new one
  // reads the changed row.
  record.Close();
  OwnedByAnEndedProcess(dir / kRunRecordFileName, id);
  RunRecord next;
  ASSERT_TRUE(next.Open(dir / kRunRecordFileName)) << next.Error();
  // The "failed" filter also takes in interrupted runs, although their result text is a word of
  // its own.
  const std::vector<RunRow> runs = next.Runs(std::nullopt, "failed", 10);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(RunResultText(runs.front()), "interrupted");
  // The fixture's record is closed by now, so the step's state is worked out from `next`.
  const StepStatus status = DeriveStepStatus(
      C::FunctionalSimulation, GatherInputs(design, next), &TestTime);
  EXPECT_EQ(status.state, StepState::Failed);
  EXPECT_NE(status.reason.find("snl was interrupted"), std::string::npos)
      << status.reason;
}

// Where the damage is: the first page, from the middle of the file on, of
// the kind given by its first byte (13 a table's leaf, 10 an index's).
struct Damage {
  const char* what;
  // Compared with the first byte of a page, where SQLite keeps the kind of a b-tree page. On the
  // file's first page the database header comes before it, but the search starts far beyond that
  // page.
  unsigned char pageKind;
};

void PrintTo(const Damage& damage, std::ostream* os) {
  *os << damage.what;
}

class DamagedRecord : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedRecord, IsSetAsideWithOneMessageAndANewOneStarted) {
  kelt::test::TempDir dir;
  const std::string path = dir / kRunRecordFileName;
  {
    RunRecord record;
    ASSERT_TRUE(record.Open(path));
    // The runs have to fill more than ten pages and leave both kinds of page in the second half of
    // the file. Far fewer runs would trip the assertions below.
    for (int i = 0; i < 400; ++i) {
      RunRow run;
      run.design = "top" + std::to_string(i) + ".1";
      run.step = ChartStep::Implementation;
      run.command = "qbuild " + std::string(100, 'a' + i % 26);
      run.session = i;
      run.waited = run.exited = true;
      ASSERT_TRUE(record.Add(run)) << record.Error();
    }
  }
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // SQLite's default page size. With another one the offsets below would miss the page starts.
  constexpr std::size_t kPage = 4096;
  const std::size_t pages = bytes.size() / kPage;
  ASSERT_GT(pages, 10u);
  // Zero can mean "none found" because the search never looks at page 0: with at least 11 pages it
  // starts at page 5 or later.
  std::size_t damaged = 0;
  for (std::size_t page = pages / 2; page < pages && damaged == 0; ++page)
    if (static_cast<unsigned char>(bytes[page * kPage]) == GetParam().pageKind)
      damaged = page;
  ASSERT_NE(damaged, 0u) << "no such page from the middle on";
  std::string broken = bytes;
  // Just one page is overwritten, and 0x55 is no valid kind of b-tree page. The header and the
  // schema at the front stay readable, so the damage shows only when that page is read.
  std::fill_n(broken.begin() + static_cast<std::ptrdiff_t>(damaged * kPage),
              kPage, '\x55');
  // The temporary stream is closed at the end of this statement, so the damaged bytes are in the
  // file before the record opens it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << broken;

  RunRecord record;
  // True because a new record is in use by then; the message alone tells that the old one was
  // damaged.
  EXPECT_TRUE(record.Open(path));
  const std::string message = record.Error();
  EXPECT_NE(message.find("was damaged"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  // The damaged file is kept as it was, under the name the message gives.
  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    if (entry.path().filename().string().find("kelthist-damaged-") == 0)
      aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(message.find(aside[0].string()), std::string::npos) << message;
  std::ifstream kept(aside[0], std::ios::binary);
  // Compared with `broken` and not with `bytes`: the file set aside keeps its damage, with nothing
  // repaired or dropped.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), broken);
  // A new record, empty, that takes runs.
  EXPECT_TRUE(record.Runs(std::nullopt, "", 10).empty());
  RunRow run;
  run.design = "top.1";
  run.step = ChartStep::Download;
  run.command = "kdebug";
  run.session = 1;
  run.waited = run.exited = true;
  EXPECT_TRUE(record.Add(run)) << record.Error();
  record.Close();
  RunRecord reopened;
  ASSERT_TRUE(reopened.Open(path));
  // The damage is reported once. The next open finds a sound record and has nothing to say.
  EXPECT_TRUE(reopened.Error().empty()) << reopened.Error();
  EXPECT_EQ(reopened.Runs(std::nullopt, "", 10).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Pages, DamagedRecord,
                         ::testing::Values(Damage{"TablePage", 13},
                                           Damage{"IndexPage", 10}),
                         [](const ::testing::TestParamInfo<Damage>& row) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so a `what` with a space in it would not do here.
                           return std::string(row.param.what);
                         });

} // namespace
} // namespace kelt::flow::test
