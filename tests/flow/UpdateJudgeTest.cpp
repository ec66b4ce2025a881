// Judging a step by content: the rule of "did this file change", the text
// the run record keeps a step's facts in, and the fall-back to time stamps
// when the record cannot keep facts.
#include "FlowFixture.h"

#include "flow/ContentJudge.h"
#include "record/ContentFacts.h"
#include "tests/support/Mounts.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>

namespace kelt::flow::test {
namespace {

using kelt::test::TempDir;

// File stamps and reading times are held in nanoseconds, so offsets in seconds are multiplied by
// this.
constexpr std::int64_t kSecond = 1'000'000'000;

// Splits the stamp into whole seconds and the rest, as utimensat wants: 1,500,000,000 becomes 1 s
// and 500,000,000 ns. Access and modification time get the same value. A failed ASSERT leaves only
// this helper; the calling test goes on.
void SetStampNs(const std::string& path, std::int64_t ns) {
  const struct timespec t = {static_cast<time_t>(ns / kSecond),
                             static_cast<long>(ns % kSecond)};
  const struct timespec both[2] = {t, t};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), both, 0), 0);
}

struct ChangeCase {
  const char* name;
  // Changes the file after its facts were taken `age` seconds after its
  // stamp.
  std::function<void(const std::string& path, const FileFacts& taken)> change;
  int age; // seconds between the stamp and the moment the facts were read
  Change expected;
  // Whether the comparison had to read the file's bytes, which it should do only when size and
  // stamp cannot settle the answer.
  bool hashed;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class ContentRule : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ContentRule, TellsChangedBytesFromChangedStamps) {
  const ChangeCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Write("SCH/top.1", "sheet bytes\r\n");
  // An hour back, so the stamp is well clear of the present moment.
  const std::int64_t stamp = NowNs() - 3600 * kSecond;
  SetStampNs(path, stamp);
  FileFacts taken = TakeFacts(path);
  ASSERT_TRUE(taken.exists && taken.hash);
  // Pretends the facts were read this many seconds after the stamp. With 60 the stamp can be
  // relied on; with 1 a later write could have got the same stamp; with -3600 the stamp lies ahead
  // of the reading.
  taken.takenNs = stamp + c.age * kSecond;
  c.change(path, taken);
  const Comparison result = CompareWithRecord(taken);
  EXPECT_EQ(result.change, c.expected);
  EXPECT_EQ(result.hashed, c.hashed);
}

// The temporary stream is closed at the end of the statement, so the bytes are on file before a
// case sets the stamp; a later flush would move it again. Binary mode keeps CR LF as given.
void Rewrite(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentRule,
    ::testing::Values(
        ChangeCase{"untouched, old stamp: no read",
                   [](const std::string&, const FileFacts&) {}, 60,
                   Change::Same, false},
        ChangeCase{"touched: read, same",
                   [](const std::string& p, const FileFacts& f) {
                     // The size is the same but the stamp moved by 5 seconds, which proves nothing
                     // either way, so the bytes are read and found equal.
                     SetStampNs(p, f.mtimeNs + 5 * kSecond);
                   },
                   60, Change::Same, true},
        ChangeCase{"other bytes of the same size, stamp kept, read in the "
                   "stamp's tick",
                   [](const std::string& p, const FileFacts& f) {
                     // Both texts are 13 bytes and the stamp is put back, so size and stamp show
                     // no change. Only the reading one second after the stamp makes the rule look
                     // at the bytes.
                     Rewrite(p, "sheet BYTES\r\n");
                     SetStampNs(p, f.mtimeNs);
                   },
                   1, Change::Changed, true},
        ChangeCase{"same bytes, stamp kept, read in the stamp's tick",
                   [](const std::string& p, const FileFacts& f) {
                     // The same doubt leads to a read here too, but equal bytes must not count as
                     // a change.
                     Rewrite(p, "sheet bytes\r\n");
                     SetStampNs(p, f.mtimeNs);
                   },
                   1, Change::Same, true},
        ChangeCase{"stamp ahead of the reading: always read",
                   [](const std::string&, const FileFacts&) {}, -3600,
                   Change::Same, true},
        ChangeCase{"longer: no read needed",
                   [](const std::string& p, const FileFacts& f) {
                     // 22 bytes against 13: a different size is proof enough, even with the old
                     // stamp, so nothing is read.
                     Rewrite(p, "sheet bytes and more\r\n");
                     SetStampNs(p, f.mtimeNs);
                   },
                   60, Change::Changed, false},
        ChangeCase{"deleted",
                   [](const std::string& p, const FileFacts&) {
                     std::filesystem::remove(p);
                   },
                   60, Change::Missing, false}));

TEST(ContentHash, IsXxh3AndReadsEachFileOnceWhenManyAreRead) {
  TempDir dir;
  std::vector<FileFacts> files;
  std::uint64_t bytes = 0;
  for (int i = 0; i < 40; ++i) {
    // Sizes run from 1000 to 39,883 bytes in steps of 997, so no two files have the same contents
    // even though the letters repeat after 26.
    const std::string text(1000 + i * 997, static_cast<char>('a' + i % 26));
    files.push_back(StatFacts(dir.Write("SCH/s" + std::to_string(i), text)));
    bytes += text.size();
  }
  HashMemo memo;
  // Hashes all files up front, so each Hash call below should be answered from the memo. A second
  // read would push BytesHashed above the sum of the file sizes.
  memo.HashAll(files);
  for (const FileFacts& f : files)
    EXPECT_EQ(memo.Hash(f), HashFile(f.path)) << f.path;
  EXPECT_EQ(memo.BytesHashed(), bytes) << "a file was read twice";

  // The hash the record keeps is the one `xxhsum -H3` prints.
  const std::string command = "xxhsum -H3 '" + files[7].path + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[512] = {};
  // With no xxhsum on the machine the shell's message goes to /dev/null and no line comes back,
  // which skips the rest of the test.
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  ::pclose(pipe);
  if (!read)
    GTEST_SKIP() << "no xxhsum here";
  // Searches within the line, because the tool prints the file name beside the hash.
  EXPECT_NE(std::string(line).find(HashText(*HashFile(files[7].path))),
            std::string::npos)
      << line;
}

// A file whose stamp calls for a read that then fails (gone or denied in
// between) is unreadable, not changed: nothing is known of its bytes.
TEST(ContentRule, AFileThatCannotBeReadIsUnreadable) {
  TempDir dir;
  const std::string path = dir.Write("SCH/top.1", "sheet bytes\r\n");
  const FileFacts recorded = TakeFacts(path);
  ASSERT_TRUE(recorded.hash);
  FileFacts now = StatFacts(path);
  now.mtimeNs += 5 * kSecond; // touched: the bytes decide
  std::filesystem::remove(path);
  const Comparison result = CompareFacts(recorded, now);
  EXPECT_EQ(result.change, Change::Unreadable);
  EXPECT_TRUE(result.hashed);
}

TEST(ContentRule, AFileThatWasMissingAndIsThereHasAppeared) {
  TempDir dir;
  FileFacts missing = StatFacts(dir / "late.1");
  ASSERT_FALSE(missing.exists);
  // Missing then and missing now is no change. The same facts are compared again once the file has
  // been written.
  EXPECT_EQ(CompareWithRecord(missing).change, Change::Same);
  dir.Write("late.1", "x");
  EXPECT_EQ(CompareWithRecord(missing).change, Change::Appeared);
}

TEST(StepFactsText, ReadsBackWhatItWroteWhateverTheNames) {
  StepFacts facts;
  FileFacts odd;
  // A space, a colon and a line end in the path would break a format that simply splits its text
  // at such characters.
  odd.path = "/p/SCH/a b:c\nd.1";
  odd.exists = true;
  odd.size = 12;
  // The digits below a second must survive, or an untouched file would seem to have a new stamp
  // after being read back.
  odd.mtimeNs = 1'700'000'000'123'456'789;
  odd.hash = 0x0123456789abcdefULL;
  odd.takenNs = 1'700'000'001'000'000'000;
  // Existence and hash are left unset, so a file without a hash has to survive the round trip as
  // well.
  FileFacts gone;
  gone.path = "/p/CPU.bit";
  facts.inputs = {odd};
  facts.outputs = {gone};
  facts.options = {{"placer_effort", "3"}, {"guide", "a 1:\n2"}};
  const std::optional<StepFacts> back = DecodeFacts(EncodeFacts(facts));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->inputs, facts.inputs);
  EXPECT_EQ(back->outputs, facts.outputs);
  EXPECT_EQ(back->options, facts.options);
  // Damaged text is no facts at all, never part of them.
  for (const std::string& damaged :
       {std::string("0 1 12"), EncodeFacts(facts).substr(0, 30),
        std::string("7 1 1 1 - 1 1:a 0:\n"),
        std::string("0 1 1 1 nothex 1 1:a 0:\n"),
        std::string("0 1 1 1 - 1 99:a 0:\n")})
    EXPECT_FALSE(DecodeFacts(damaged)) << damaged;
}

// A record that cannot keep facts: steps are judged by stamps, never up to
// date on equal stamps, with one line saying why.
struct Unusable {
  // The test looks for "read-only" and "locked" by name and sets those up itself. Their prepare is
  // empty, so under another name the test would call an empty function, which throws.
  const char* name;
  // Makes the record at the path unusable; false when this machine cannot.
  std::function<bool(const std::string& path)> prepare;
};

void PrintTo(const Unusable& u, std::ostream* os) {
  *os << u.name;
}

// FlowProject is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in the Test base a second time.
class DegradedRecord : public FlowProject,
                       public ::testing::WithParamInterface<Unusable> {
protected:
  // The netlist step's verdict with the record at `path`.
  PlannedStep Netlist(RunRecord& degraded) {
    // A new judge for each call, so every verdict comes from the files as they are now.
    UpdateJudge judge({design, &degraded, false}, &TestTime);
    EXPECT_FALSE(judge.ByContent());
    // Relies on the netlist step being the first in the plan.
    return judge.Plan().front();
  }
};

TEST_P(DegradedRecord, FallsBackToStampsAndNeverSkipsANeededRun) {
  // The record gets a directory apart from the project, so making it read-only does not stop the
  // test from writing sheets and logs.
  TempDir elsewhere;
  const std::string sub = elsewhere.MakeDir("record");
  const std::string path = sub + "/" + kRunRecordFileName;
  {
    // Makes a proper record and closes it at the end of the block, so what fails later is the
    // damage, not a file that was never there.
    RunRecord fresh;
    ASSERT_TRUE(fresh.Open(path)) << fresh.Error();
  }
  // Declared after the temporary directory and so destroyed before it, which releases the
  // read-only state before the directory is removed.
  std::unique_ptr<kelt::test::ReadOnlyDir> readOnly;
  QSqlDatabase locker;
  if (std::string(GetParam().name) == "read-only") {
    readOnly = std::make_unique<kelt::test::ReadOnlyDir>(sub);
    if (!readOnly->Available())
      GTEST_SKIP() << "no read-only directory can be made here";
  } else if (std::string(GetParam().name) == "locked") {
    locker = QSqlDatabase::addDatabase("QSQLITE", "update_locker");
    locker.setDatabaseName(QString::fromStdString(path));
    ASSERT_TRUE(locker.open());
    // The open transaction holds SQLite's lock on the file until the ROLLBACK at the end of the
    // test.
    ASSERT_TRUE(QSqlQuery(locker).exec("BEGIN EXCLUSIVE"));
  } else {
    ASSERT_TRUE(GetParam().prepare(path));
  }

  RunRecord degraded;
  // The result is not looked at here; the failure must show in Error(), as a single line.
  degraded.Open(path);
  EXPECT_FALSE(degraded.Error().empty());
  EXPECT_EQ(degraded.Error().find('\n'), std::string::npos) << degraded.Error();

  struct Stamps {
    int sheet;
    int log;
    Verdict verdict;
  };
  // The numbers are seconds after a common start. Sheet and log both at 10 count as out of date,
  // because equal stamps do not tell which was written first; only a log later than its sheet is
  // up to date.
  for (const Stamps& s :
       {Stamps{20, 10, Verdict::OutOfDate}, Stamps{10, 10, Verdict::OutOfDate},
        Stamps{10, 20, Verdict::UpToDate}}) {
    File("SCH/top.1", s.sheet);
    File("snl.log", s.log);
    const PlannedStep step = Netlist(degraded);
    EXPECT_EQ(step.verdict, s.verdict)
        << "sheet t+" << s.sheet << ", log t+" << s.log << ": " << step.reason;
  }
  std::filesystem::remove(dir / "snl.log");
  EXPECT_EQ(Netlist(degraded).reason, "out of date: snl.log is missing");

  if (locker.isOpen()) {
    QSqlQuery(locker).exec("ROLLBACK");
    locker.close();
    // Qt wants no handle left on a connection when it is removed, so the variable is emptied
    // first.
    locker = QSqlDatabase();
    QSqlDatabase::removeDatabase("update_locker");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, DegradedRecord,
    // A damaged file is set aside and a new record started; a directory
    // in its place stays.
    ::testing::Values(Unusable{"directory",
                               [](const std::string& path) {
                                 std::filesystem::remove(path);
                                 return std::filesystem::create_directory(path);
                               }},
                      Unusable{"locked", {}}, Unusable{"read-only", {}}));

TEST_F(FlowProject, FactsKeptAfterAGoodRunDecideTheNextJudgement) {
  File("SCH/top.1", 10, "sheet");
  UpdateJudge judge({design, &record, false}, &TestTime);
  ASSERT_TRUE(judge.ByContent());
  const UpdateNode& netlist = NodeOf(UpdateStage::Netlist);
  EXPECT_EQ(judge.Judge(netlist).reason, "out of date: snl.log is missing");
  StepFacts facts = judge.BeforeRun(netlist);
  File("snl.log", 20, "0 error(s)");
  ASSERT_TRUE(judge.AfterGoodRun(netlist, std::move(facts))) << record.Error();
  EXPECT_EQ(judge.Judge(netlist).verdict, Verdict::UpToDate);

  // Facts that do not read back: no good run to compare with.
  QSqlQuery damage(
      QSqlDatabase::database(QString::fromStdString(record.ConnectionName())));
  ASSERT_TRUE(damage.exec("UPDATE step_facts SET facts = 'garbage'"));
  UpdateJudge again({design, &record, false}, &TestTime);
  EXPECT_EQ(again.Judge(netlist).reason,
            "out of date: no good Functional Simulation run of top.1 is "
            "recorded");
}

} // namespace
} // namespace kelt::flow::test

namespace kelt::flow::test {
namespace {

// A step's state belongs to the current design.
TEST_F(FlowProject, StatesBelongToTheDesign) {
  struct Case {
    const char* what;
    DesignFiles design;
    const char* funcsim;
    ChartStep step;
    StepState state;
    std::string reason;
  };
  File("SCH/shift.1", 10);
  File("decoder.vhd", 10);
  File("blink.abl", 10);
  File("snl.log", 20);
  const std::string p = dir.Path();
  const Case cases[] = {
      {"VHDL design, functional simulation",
       {p, "decoder.vhd", "VHDL", "QF1200"},
       "",
       ChartStep::FunctionalSimulation,
       StepState::NotApplicable,
       "not applicable: Functional Simulation is not used for VHDL designs: "
       "simulate the implemented design with Timing Simulation"},
      {"VHDL design, timing simulation",
       {p, "decoder.vhd", "VHDL", "QF1200"},
       "",
       ChartStep::TimingSimulation,
       StepState::NotRun,
       "not run: no Timing Simulation run of decoder.vhd"},
      {"ABEL design, timing simulation",
       {p, "blink.abl", "ABEL", "QF1200"},
       "",
       ChartStep::TimingSimulation,
       StepState::NotApplicable,
       "not applicable: Timing Simulation is not used for ABEL designs"},
      {"another design's netlist",
       {p, "shift.1", "SCHEMATIC", "QF1200"},
       "SNL:COUNTER",
       ChartStep::FunctionalSimulation,
       StepState::NotRun,
       "not run: snl.log is the netlist of COUNTER"},
      {"its own netlist",
       {p, "shift.1", "SCHEMATIC", "QF1200"},
       "SNL:SHIFT",
       ChartStep::FunctionalSimulation,
       StepState::Done,
       "done: snl.log was made t+20"},
  };
  for (const Case& c : cases) {
    StepInputs inputs = GatherInputs(c.design, record);
    inputs.funcsim = c.funcsim;
    const StepStatus status = DeriveStepStatus(c.step, inputs, &TestTime);
    EXPECT_EQ(status.state, c.state) << c.what << ": " << status.reason;
    EXPECT_EQ(status.reason, c.reason) << c.what;
  }
}

// Where the record keeps a step's facts, the badge's state and reason come
// from the content rule: a touch leaves it done, an edit makes it out of
// date whatever the stamps say.
TEST_F(FlowProject, KeptFactsDecideTheChartStepsState) {
  File("SCH/top.1", 10, "sheet");
  const UpdateNode& netlist = NodeOf(UpdateStage::Netlist);
  {
    UpdateJudge judge({design, &record, false}, &TestTime);
    EXPECT_FALSE(ContentStatus(ChartStep::FunctionalSimulation, judge))
        << "no facts yet: the stamps decide";
    StepFacts facts = judge.BeforeRun(netlist);
    File("snl.log", 20, "0 error(s)");
    ASSERT_TRUE(judge.AfterGoodRun(netlist, std::move(facts)));
  }
  struct Case {
    const char* what;
    const char* bytes;
    StepState state;
    std::string reason;
  };
  for (const Case& c :
       {Case{"touched after the netlist", "sheet", StepState::Done,
             "done: snl.log was made t+20"},
        Case{"edited", "sheet, edited", StepState::OutOfDate,
             "out of date: top.1 changed (content) after snl.log was made"}}) {
    File("SCH/top.1", 30, c.bytes);
    ASSERT_EQ(Derive(ChartStep::FunctionalSimulation).state,
              StepState::OutOfDate)
        << "the stamps alone call it out of date";
    UpdateJudge judge({design, &record, false}, &TestTime);
    const std::optional<StepStatus> status =
        ContentStatus(ChartStep::FunctionalSimulation, judge);
    ASSERT_TRUE(status) << c.what;
    EXPECT_EQ(status->state, c.state) << c.what;
    EXPECT_EQ(status->reason, c.reason) << c.what;
  }
}

} // namespace
} // namespace kelt::flow::test

namespace kelt::flow::test {
namespace {

// The implementation of a VHDL design is two update steps. Where the
// record keeps the synthesis's facts but no good run of the vendor chain,
// the pane judges that part as the plan does (out of date, with the plan's
// reason), whatever the stamps of its products say.
TEST_F(FlowProject, EveryPartOfAChartStepIsJudgedOnceOneHasFacts) {
  design = {dir.Path(), "decoder.vhd", "VHDL", "QF1200"};
  File("decoder.vhd", 10, "entity decoder");
  const UpdateNode& synthesis = NodeOf(UpdateStage::Synthesis);
  const UpdateNode& implementation = NodeOf(UpdateStage::Implementation);
  {
    UpdateJudge judge({design, &record, false}, &TestTime);
    StepFacts facts = judge.BeforeRun(synthesis);
    File("wir/decoder.1", 20, "netlist");
    File("synth/decoder/decoder.gnl", 20, "compiled");
    ASSERT_TRUE(judge.AfterGoodRun(synthesis, std::move(facts)))
        << record.Error();
  }
  // The vendor chain's products, newer than the netlist, made by no
  // recorded run.
  for (const char* product : {"decoder.bit", "decoder.qzb", "qdlba.qdl"})
    File(product, 30, "made by hand");
  UpdateJudge judge({design, &record, false}, &TestTime);
  const PlannedStep planned = judge.Judge(implementation);
  ASSERT_EQ(planned.verdict, Verdict::OutOfDate) << planned.reason;
  const std::optional<StepStatus> status =
      ContentStatus(ChartStep::Implementation, judge);
  ASSERT_TRUE(status) << "the implementation's synthesis has facts";
  EXPECT_EQ(status->state, StepState::OutOfDate) << status->reason;
  EXPECT_EQ(status->reason, planned.reason);
}

} // namespace
} // namespace kelt::flow::test
