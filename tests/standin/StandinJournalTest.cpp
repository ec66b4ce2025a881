// The stand-in journal: any byte survives a record, the reader keeps runs
// apart, and a record still being written is not read half.
#include "tests/support/StandinJournal.h"
#include "standin/JournalFormat.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace kelt {
namespace {

TEST(StandinJournalFormat, FieldsSurviveEscaping) {
  const std::vector<std::string> fields = {
      "plain",          "tab\there", "line\nfeed", "cr\r",
      "back\\slash\\t", "",          "\xe9\xff"};
  const std::string line = standin::JoinRecord(fields);
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_EQ(standin::SplitRecord(line.substr(0, line.size() - 1)), fields);
}

TEST(StandinJournalReader, KeepsRunsApartAndSkipsAnUnfinishedRecord) {
  test::TempDir dir;
  auto record = [](std::vector<std::string> fields) {
    return standin::JoinRecord(fields);
  };
  const std::string journal =
      record({"10", "start", "simora", "1", "/p q", "-a", "b c"}) +
      record({"11", "start", "snl", "2", "/p"}) +
      record({"10", "ready", "simora", "3"}) +
      record({"10", "key", "simora", "4", "{ENTER}"}) +
      record({"11", "end", "snl", "5", "1"}) +
      record({"10", "key", "simora", "6", "x"}) +
      record({"10", "closed", "simora", "7"}) +
      record({"10", "end", "simora", "8", "0"}) +
      // The same pid again later: a new run.
      record({"10", "start", "scriba", "9", "/p"}) +
      "10\tkey\tscriba\t10\tunfinished";
  const auto runs = test::ReadStandinJournal(dir.Write("j.txt", journal));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].tool, "simora");
  EXPECT_EQ(runs[0].cwd, "/p q");
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{"-a", "b c"}));
  EXPECT_EQ(runs[0].KeyText(), "{ENTER}x");
  EXPECT_TRUE(runs[0].ready && runs[0].closed && runs[0].ended);
  EXPECT_EQ(runs[0].endNs, 8);
  EXPECT_EQ(runs[1].exitCode, 1);
  EXPECT_TRUE(runs[1].args.empty());
  EXPECT_EQ(runs[2].tool, "scriba");
  EXPECT_TRUE(runs[2].keys.empty());
  EXPECT_FALSE(runs[2].ended);
  EXPECT_TRUE(test::ReadStandinJournal(dir / "absent.txt").empty());
}

} // namespace
} // namespace kelt
