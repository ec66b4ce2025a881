// The action record's text: written in one form, read back whole; a golden
// text that changes only with the format's version; texts that are not the
// canonical form of a record of this version are refused, one row each.
#include "cache/ActionRecord.h"

#include "core/Sha256.h"

#include <gtest/gtest.h>

namespace kelt::test {
namespace {
using namespace kelt::cache;

// Checks the text form of an action record in both directions. Sample() supplies one record; its
// written text is compared with a golden copy, read back into an equal record, and then spoiled in
// one place per row to see that the reader refuses it and says why. The digests are 64 repeated
// lower-case hex letters, valid in form, distinct, and in the order a, b, c.
const std::string kA = std::string(64, 'a');
const std::string kB = std::string(64, 'b');
const std::string kC = std::string(64, 'c');

// The products stand out of name order, .rpt before .bit, while the golden text has .bit first, so
// the writer's sorting is tested too. The rows of RefusedText search for pieces of this record's
// text and must follow a change made here.
ActionRecord Sample() {
  ActionRecord r;
  r.key = "kelt cache key 1\r\nstep implement\r\n";
  r.products = {{"impl/top.rpt", {kB, 10}}, {"impl/top.bit", {kC, 1234}}};
  r.log = {kA, 99};
  r.logName = "impl/top.log";
  r.errors = 0;
  r.warnings = 3;
  r.facts = "elapsed 2472\r\n";
  r.reproducible = true;
  r.madeAt = "2027-01-03T18:02:00Z";
  r.madeBy = "3.0";
  return r;
}

// If this text changes, kActionRecordVersion must change with it: records
// of the old text are then misses instead of being misread.
TEST(ActionRecordText, IsTheGoldenTextOfItsVersion) {
  // Stops the test at a version change, before the long comparison; this number and the golden
  // text are then to be renewed together.
  ASSERT_EQ(kActionRecordVersion, 2);
  // The counts are bytes, line ends included: the key is 18 + 16 = 34 and the facts are 12 + 2 =
  // 14. The CRLF that follows each counted block is not part of the count.
  const std::string golden = "KELT action record 2\r\n"
                             "made-at 2027-01-03T18:02:00Z\r\n"
                             "made-by 3.0\r\n"
                             "reproducible yes\r\n"
                             "errors 0\r\n"
                             "warnings 3\r\n"
                             "log " +
                             kA +
                             " 99 impl/top.log\r\n"
                             "product " +
                             kC +
                             " 1234 impl/top.bit\r\n"
                             "product " +
                             kB +
                             " 10 impl/top.rpt\r\n"
                             "key 34\r\n"
                             "kelt cache key 1\r\nstep implement\r\n\r\n"
                             "facts 14\r\n"
                             "elapsed 2472\r\n\r\n"
                             "end\r\n";
  EXPECT_EQ(WriteActionRecord(Sample()), golden);
}

TEST(ActionRecordText, ReadsBackWhatWasWritten) {
  ActionRecord r = Sample();
  // The length is given because a plain literal would end at the NUL, after 5 bytes. The "end"
  // line inside must be read as facts, by their count, and not as the end of the record.
  r.facts = std::string("bytes\0with\r\nend\r\nNUL", 20);
  r.products.push_back({"sub dir/name with spaces.x", {kA, 0}});
  const std::string text = WriteActionRecord(r);
  std::string why;
  const std::optional<ActionRecord> back = ReadActionRecord(text, &why);
  ASSERT_TRUE(back) << why;
  // Products come back in name order.
  std::sort(r.products.begin(), r.products.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  EXPECT_EQ(*back, r);
  // The text holds no digest of the key; it is worked out from the key text that was read back.
  EXPECT_EQ(ActionKeyOf(*back), Sha256Hex(r.key));
}

TEST(ActionRecordText, NamesEachBlobOnce) {
  ActionRecord r = Sample();
  r.products.push_back({"impl/copy.bit", {kC, 1234}});
  // The log and three products make four references, but kC appears twice, so three blobs remain,
  // in digest order.
  EXPECT_EQ(BlobsOf(r), (std::vector<BlobRef>{{kA, 99}, {kB, 10}, {kC, 1234}}));
}

// One spoiled text: the first occurrence of from becomes to, and why is a part of the reason
// expected from the reader.
struct Refused {
  const char* name;
  std::string from;
  std::string to;
  const char* why;
};

class RefusedText : public testing::TestWithParam<Refused> {};

TEST_P(RefusedText, IsNotRead) {
  std::string text = WriteActionRecord(Sample());
  const Refused& row = GetParam();
  const std::size_t at = text.find(row.from);
  // A row whose piece is no longer in the text has to fail here; replace() would throw on npos.
  ASSERT_NE(at, std::string::npos) << row.from;
  text.replace(at, row.from.size(), row.to);
  std::string why;
  EXPECT_FALSE(ReadActionRecord(text, &why));
  // The reason is checked as well, so that a row does not pass because some other rule refused the
  // text.
  EXPECT_NE(why.find(row.why), std::string::npos) << why;
}

// Most rows break a single rule. "key 35" makes the key swallow the CR after its 34 bytes, leaving
// a lone LF where CRLF is due. The swapped products are both well formed, and only their order is
// refused. DuplicateName turns the .rpt name into the .bit one, which gives two products one name.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedText,
    testing::Values(
        Refused{"OlderVersion", "record 2\r\n", "record 1\r\n",
                "format version 1"},
        Refused{"NotARecord", "KELT action", "KELT reaction",
                "not an action record"},
        Refused{"LfLineEnds", "made-by 3.0\r\n", "made-by 3.0\n",
                "out of place"},
        Refused{"ProductsOutOfOrder",
                "product " + kC + " 1234 impl/top.bit\r\nproduct " + kB +
                    " 10 impl/top.rpt",
                "product " + kB + " 10 impl/top.rpt\r\nproduct " + kC +
                    " 1234 impl/top.bit",
                "one form"},
        Refused{"LeadingZero", "warnings 3", "warnings 03", "out of place"},
        Refused{"NegativeCount", "errors 0", "errors -1", "out of place"},
        Refused{"AbsoluteName", " impl/top.bit", " /impl/top.bit",
                "not project-relative"},
        Refused{"NameLeavesProject", " impl/top.bit", " impl/../../top.bit",
                "not project-relative"},
        Refused{"ShortDigest", "log " + kA, "log " + kA.substr(1),
                "digest or size"},
        Refused{"UpperCaseDigest", "log " + kA, "log " + std::string(64, 'A'),
                "digest or size"},
        Refused{"KeyCountTooLong", "key 34", "key 35", "out of place"},
        Refused{"CutShort", "end\r\n", "en", "out of place"},
        Refused{"TrailingBytes", "end\r\n", "end\r\nmore", "out of place"},
        Refused{"BadTime", "18:02:00Z", "18:02:00", "YYYY-MM-DD"},
        Refused{"LogNameLeavesProject", " impl/top.log", " ../top.log",
                "not project-relative"},
        Refused{"DuplicateName", " impl/top.rpt", " impl/top.bit",
                "named twice"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace kelt::test
