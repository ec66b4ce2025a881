// What the run record keeps of rebuilds: the answer's text form, one answer
// per design and step across a reopen, and records of an older KELT
// without a place for them.
#include "record/Reproducibility.h"
#include "record/RunRecord.h"

#include "tests/support/Mounts.h"
#include "tests/support/TempDir.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace kelt::flow {
namespace {

using Kind = ProductDifference::Kind;
using Result = Reproducibility::Result;

// The times are fixed so that two answers with the same arguments are equal. The start time is an
// odd number of nineteen digits, which a double cannot hold exactly, so storing it through
// floating point would break the equality checks.
Reproducibility Answer(Result result, std::vector<ProductDifference> diffs,
                       std::string failure = {}) {
  Reproducibility r;
  r.result = result;
  r.differences = std::move(diffs);
  r.failure = std::move(failure);
  r.runStartedNs = 1'800'000'000'123'456'789;
  r.checkedNs = 1'800'000'100'000'000'000;
  return r;
}

// The words are the exact sentence expected for people to read; the encoded form is not spelled
// out here, only checked by reading it back.
struct TextRow {
  const char* name;
  Reproducibility answer;
  const char* words;
};

class ReproducibilityTexts : public ::testing::TestWithParam<TextRow> {};

// Checks two separate forms of one answer: the words, which leave out the times, and the encoded
// text, which must bring back every compared field.
TEST_P(ReproducibilityTexts, ReadBackAndSayWhatWasFound) {
  const TextRow& row = GetParam();
  EXPECT_EQ(ReproducibilityText(row.answer), row.words);
  const std::optional<Reproducibility> back =
      DecodeReproducibility(EncodeReproducibility(row.answer));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, row.answer);
}

// Only Differs names a byte offset; Missing and Extra say who made the file. Several differences
// are joined by a comma in the order given, and a failed rebuild shows its failure text in place
// of differences.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReproducibilityTexts,
    ::testing::Values(
        TextRow{"Reproducible", Answer(Result::Reproducible, {}),
                "reproducible"},
        TextRow{"OneFileDiffers",
                Answer(Result::NotReproducible,
                       {{"COUNTER.bit", Kind::Differs, 1234}}),
                "not reproducible: COUNTER.bit differs at byte 1234"},
        TextRow{
            "MissingAndExtra",
            Answer(Result::NotReproducible, {{"COUNTER.QZB", Kind::Missing, 0},
                                             {"qdlba.qdl", Kind::Extra, 0}}),
            "not reproducible: COUNTER.QZB was not made by the rebuild, "
            "qdlba.qdl was made by the rebuild only"},
        // Any byte may be in a name: a line break, Latin-1, digits and a
        // colon that look like the text's own lengths.
        TextRow{"NamesOfAnyBytes",
                Answer(Result::NotReproducible,
                       {{"caf\xE9\n2:x.bit", Kind::Differs, 0}}),
                "not reproducible: caf\xE9\n2:x.bit differs at byte 0"},
        TextRow{"Failed",
                Answer(Result::Failed, {},
                       "implement failed: qbuild ended with exit status 1"),
                "rebuild failed: implement failed: qbuild ended with exit "
                "status 1"}),
    [](const auto& row) { return std::string(row.param.name); });

// Starts from a text the encoder made, so the cut and the lengthened copies are wrong in just that
// one respect.
TEST(ReproducibilityText, WhatIsNoSuchTextIsRefused) {
  const std::string good = EncodeReproducibility(
      Answer(Result::NotReproducible, {{"COUNTER.bit", Kind::Differs, 1234}}));
  // The rows are an empty text, one short by its last byte, a result number of 7, a failure said
  // to have five bytes where "ab" has two, a difference kind of 9, a negative offset, and extra
  // bytes after a complete answer. Each must be refused whole, with no partly filled answer.
  for (const std::string& bad : std::vector<std::string>{
           std::string(), good.substr(0, good.size() - 1),
           "result 7 0 0\nfailure 0:\n", "result 1 0 0\nfailure 5:ab\n",
           "result 1 0 0\nfailure 0:\ndiff 9 0 1:x\n",
           "result 1 0 0\nfailure 0:\ndiff 0 -4 1:x\n", good + "trailing"})
    EXPECT_FALSE(DecodeReproducibility(bad).has_value()) << bad;
}

TEST(RebuildRecord, KeepsOneAnswerPerDesignAndStepAcrossAReopen) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/" + kRunRecordFileName;
  const Reproducibility same = Answer(Result::Reproducible, {});
  const Reproducibility differs =
      Answer(Result::NotReproducible, {{"COUNTER.bit", Kind::Differs, 39}});
  {
    // This record is destroyed at the end of the block, so the answers checked below come from the
    // file and not from memory.
    RunRecord record;
    ASSERT_TRUE(record.Open(path)) << record.Error();
    // A pair that was never kept gives an empty optional, even in a record just created.
    EXPECT_FALSE(record.LastRebuild("COUNTER.1", "implement"));
    ASSERT_TRUE(record.KeepRebuild("COUNTER.1", "implement", same));
    ASSERT_TRUE(record.KeepRebuild("COUNTER.1", "funcsim", differs));
    ASSERT_TRUE(record.KeepRebuild("DECODER.VHD", "implement", differs));
    // The newer answer replaces the older.
    ASSERT_TRUE(record.KeepRebuild("COUNTER.1", "funcsim", same));
  }
  RunRecord record;
  ASSERT_TRUE(record.Open(path)) << record.Error();
  // Comparing the optional with an answer also fails when nothing was found, so no separate check
  // for a value is needed.
  EXPECT_EQ(record.LastRebuild("COUNTER.1", "implement"), same);
  EXPECT_EQ(record.LastRebuild("COUNTER.1", "funcsim"), same);
  // Shares its step with the first answer and differs only by design, so a key made of the step
  // alone would mix the two up.
  EXPECT_EQ(record.LastRebuild("DECODER.VHD", "implement"), differs);
  EXPECT_FALSE(record.LastRebuild("DECODER.VHD", "synth"));
  // Asking for the unknown pair above is an ordinary question and must leave no error behind.
  EXPECT_EQ(record.Error(), "");
}

// A record of a KELT before rebuilds: opened as it is, given the table, and
// no answer read from it; read-only, it answers none and names no problem.
TEST(RebuildRecord, ARecordWithoutRebuildsOpensAndAnswersNone) {
  test::TempDir dir;
  // The record gets a folder of its own, because the whole folder is made read-only further down.
  const std::string sub = dir.MakeDir("old");
  const std::string path = sub + "/" + kRunRecordFileName;
  {
    // A current record with one run is made first and then loses its table; the run shows later
    // that the older data survived.
    RunRecord record;
    ASSERT_TRUE(record.Open(path)) << record.Error();
    RunRow run;
    run.design = "COUNTER.1";
    run.step = ChartStep::Implementation;
    run.command = "qbuild";
    run.session = 1;
    run.waited = run.exited = true;
    ASSERT_TRUE(record.Add(run));
  }
  {
    // The connection has its own name, so it does not replace another one Qt holds under the
    // default name.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "older_kelt");
    db.setDatabaseName(QString::fromStdString(path));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("DROP TABLE rebuilds"));
    db.close();
  }
  // Must come after the block: Qt wants the database and query objects gone before their
  // connection is removed, and warns if it is still in use.
  QSqlDatabase::removeDatabase("older_kelt");
  {
    // The guard lasts until the end of this block, so the record opened after it can be written
    // again.
    test::ReadOnlyDir guard(sub);
    if (guard.Available()) {
      RunRecord readOnly;
      ASSERT_TRUE(readOnly.Open(path));
      // Opening read-only may already leave a message, so the text is saved here and the check
      // below only asks that LastRebuild adds nothing to it.
      const std::string opened = readOnly.Error();
      EXPECT_FALSE(readOnly.LastRebuild("COUNTER.1", "implement"));
      EXPECT_EQ(readOnly.Error(), opened);
      EXPECT_EQ(readOnly.Runs(std::nullopt, "", 10).size(), 1u);
    }
  }
  // This time the folder is writable, so opening can add the table, which the KeepRebuild below
  // needs.
  RunRecord record;
  ASSERT_TRUE(record.Open(path)) << record.Error();
  EXPECT_EQ(record.Error(), "");
  // Still one run: adding the table must not drop or repeat what the older record held.
  EXPECT_EQ(record.Runs(std::nullopt, "", 10).size(), 1u);
  EXPECT_FALSE(record.LastRebuild("COUNTER.1", "implement"));
  const Reproducibility same = Answer(Result::Reproducible, {});
  ASSERT_TRUE(record.KeepRebuild("COUNTER.1", "implement", same));
  EXPECT_EQ(record.LastRebuild("COUNTER.1", "implement"), same);
}

} // namespace
} // namespace kelt::flow
