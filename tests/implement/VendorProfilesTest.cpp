// ZPF.PRO option lines and HTR.PRO for every family and option the decision
// table reacts to, on real files; the two worked examples byte for byte.
#include "ImplementationFixture.h"

#include "implement/VendorProfiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kelt::test {
namespace {

using Options = std::function<void(ImplementationOptionsRecord&)>;

// Ends each line, the last one included, with CR LF. An empty string in the list therefore gives a
// bare CR LF, which is how the expected profiles below show an "Options HTR" line that was
// blanked.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

// A profile with every managed line present, in the vendor's order.
const std::string kProfile = Lines({
    "; profile of project demo",
    "Family QF1100",
    "Part 4005PC84",
    "Speed -5",
    "Options HTR paramfile=OLD.PRO",
    "Options QDLPREP savesig=true",
    "Options KMODS reg_rlocs=true",
    "Options MAP2QBT",
    "Options QDLMAP -F",
    "Options VGN -Y",
    "; end",
});

// kProfile as written back for a family and device 4010, PQ160, speed -4,
// with the six option lines given.
std::string Rewritten(const std::string& family,
                      const std::vector<std::string>& options) {
  // The comment lines around the managed ones are the same as in kProfile, so comparing against
  // this text also checks that GenZPFPROFile leaves foreign lines alone and keeps the order.
  std::vector<std::string> lines = {"; profile of project demo",
                                    "Family " + family, "Part 4010PQ160",
                                    "Speed -4"};
  // The lines are copied as given, without counting them; one case passes a seventh to show that a
  // repeated line survives.
  lines.insert(lines.end(), options.begin(), options.end());
  lines.push_back("; end");
  return Lines(lines);
}

// One row of the decision table: the family, record changes and control files that go in, and the
// two files that must come out.
struct ProfileCase {
  const char* name;
  std::string family;
  // Changes the option record before the call. A row sets only the fields it is about and leaves
  // the others at their defaults.
  Options options;
  // The guide file name, then the constraints file name; an empty name adds no entry. Trailing
  // blanks are dropped: "TOP.GDE  " comes out as guide=TOP.GDE.
  ImplementationFiles files;
  std::string expectedProfile;
  // An empty string means that HTR.PRO exists with no content, not that it is missing; the
  // directory listing in the test tells the two apart.
  std::string expectedHtr;
  // Comes last so that most rows can leave it out. Rows with their own text cover missing or
  // repeated lines: from a bare "Part 4005PC84", the Part line is rewritten where it stands, and
  // Family, Speed and the option lines are appended after it.
  std::string profile = kProfile; // ZPF.PRO before the call
};
// GoogleTest finds this function by argument-dependent lookup and prints the row's name in
// messages instead of a dump of the struct's bytes.
void PrintTo(const ProfileCase& c, std::ostream* os) {
  *os << c.name;
}

// Does nothing, but has to be a real function: calling an empty std::function would throw
// std::bad_function_call in the test body.
const Options kDefaults = [](ImplementationOptionsRecord&) {};
const std::string kParam = "Options HTR paramfile=HTR.PRO";
// What the KMODS line holds for QF1400 and QF1200A with default options. The other families in the
// table get reg_rlocs alone, without mergeio and archopt.
const std::string kAKmodsDefault =
    "Options KMODS mergeio=false archopt=false reg_rlocs=false";

class GenZPFPROFileTest : public ::testing::TestWithParam<ProfileCase> {};

// Runs one row on real files and compares both results byte for byte. A successful run must also
// be silent: no message box, and the busy state switched on once and off once.
TEST_P(GenZPFPROFileTest, WritesTheManagedLinesAndHtrPro) {
  const ProfileCase& c = GetParam();
  ImplementationProject project({c.family, "4010", "PQ160", "-4"});
  project.Write("ZPF.PRO", c.profile);
  // GenZPFPROFile takes only the file names as its argument and reads the options from this shared
  // record, so the row's changes have to be in place before the call.
  c.options(ImplementationOptions());

  EXPECT_TRUE(GenZPFPROFile(c.files));

  EXPECT_EQ(project.Read("ZPF.PRO"), c.expectedProfile);
  EXPECT_EQ(project.Read("HTR.PRO"), c.expectedHtr);
  EXPECT_TRUE(project.user.boxes.empty());
  EXPECT_EQ(project.user.busyChanges, (std::vector<bool>{true, false}));
  // The listing proves that HTR.PRO was created even where its expected content is empty, and that
  // no temporary file stays behind.
  EXPECT_EQ(project.Listing(), "HTR.PRO KELT.INI ZPF.PRO ");
}

// A family without HTR.PRO on a profile without an "Options HTR" line: no
// empty line is added, so generating again changes no byte.
TEST(GenZPFPROFileAgain, FamilyWithoutHtrAddsNoEmptyLines) {
  ImplementationProject project({"QF1200", "4010", "PQ160", "-4"});
  // The profile has no "Options HTR" line to blank. An existing one would become an empty line, as
  // in the QF1200 rows below, and the search for a double CR LF would then find it.
  project.Write("ZPF.PRO", Lines({"Family QF1100", "Part 4005PC84", "Speed -5",
                                  "Options VGN -Y"}));
  ASSERT_TRUE(GenZPFPROFile({}));
  const std::string once = project.Read("ZPF.PRO");
  EXPECT_EQ(once.find("\r\n\r\n"), std::string::npos) << once;
  // The second run reads the output of the first. Lines that were appended then must now be found
  // and replaced in place, or the file would grow with each run.
  ASSERT_TRUE(GenZPFPROFile({}));
  EXPECT_EQ(project.Read("ZPF.PRO"), once);
}

// The rows show three kinds of family. QF1400 and QF1200A put efforts and routing resources into
// HTR.PRO. QF1200 and QF1100 carry the efforts on the "Options VGN" line, and their HTR.PRO stays
// empty. QF1520, QF1810 and a family in lower case take only the reg_rlocs switch and the
// constraints file from the input. A change to one kind should leave the rows of the others
// untouched.
INSTANTIATE_TEST_SUITE_P(
    Rows, GenZPFPROFileTest,
    ::testing::Values(
        // The two worked examples.
        ProfileCase{"qf1400_defaults_no_control_files",
                    "QF1400",
                    kDefaults,
                    {},
                    Rewritten("QF1400", {kParam, "Options QDLPREP",
                                         kAKmodsDefault, "Options MAP2QBT",
                                         "Options QDLMAP", "Options VGN"}),
                    " route_thru_bufg=ok\r\n route_thru_blks=ok\r\n"
                    " placer_effort=2\r\n router_effort=2\r\n"},
        ProfileCase{"qf1200_defaults_no_control_files",
                    "QF1200",
                    kDefaults,
                    {},
                    Rewritten("QF1200", {"", "Options QDLPREP",
                                         "Options KMODS reg_rlocs=false",
                                         "Options MAP2QBT", "Options QDLMAP",
                                         "Options VGN -W  -Q -A 2 -R 2"}),
                    ""},
        // Group A.
        ProfileCase{"qf1200a_defaults",
                    "QF1200A",
                    kDefaults,
                    {},
                    Rewritten("QF1200A", {kParam, "Options QDLPREP",
                                          kAKmodsDefault, "Options MAP2QBT",
                                          "Options QDLMAP", "Options VGN"}),
                    " route_thru_bufg=ok\r\n route_thru_blks=ok\r\n"
                    " placer_effort=2\r\n router_effort=2\r\n"},
        ProfileCase{
            "qf1400_every_switch_turned",
            "QF1400",
            [](ImplementationOptionsRecord& r) {
              // Turning this off adds path_timing=false; when it is on, no path_timing entry is
              // written at all.
              r.KDEVPerformance = 0;
              r.UnusedGlobalBuffers = 0;
              // The CLBS value picks the route_thru_blks entry: 1 gives "limit" here, and the
              // default 2 gives "ok".
              r.CLBS = 1;
              // Works in reverse: switching trimming off is what adds savesig=true to the QDLPREP
              // line.
              r.TrimUnconnected = 0;
              r.MergeFFIO = 1;
              r.UseGlobalBuffers = 1;
              r.CreateRPMS = 1;
              r.PackDesign = 1; // no -F for QF1400
              // The two efforts differ so that a mix-up would show: placer_effort must be 1 and
              // router_effort 4.
              r.Placement = 1;
              r.Routing = 4;
            },
            {},
            Rewritten("QF1400",
                      {kParam, "Options QDLPREP savesig=true",
                       "Options KMODS mergeio=true archopt=true "
                       "reg_rlocs=true",
                       "Options MAP2QBT", "Options QDLMAP", "Options VGN"}),
            " path_timing=false\r\n route_thru_bufg=never\r\n"
            " route_thru_blks=limit\r\n placer_effort=1\r\n"
            " router_effort=4\r\n"},
        ProfileCase{"qf1400_clbs_none_adds_no_blks_entry",
                    "QF1400",
                    [](ImplementationOptionsRecord& r) { r.CLBS = 0; },
                    {},
                    Rewritten("QF1400", {kParam, "Options QDLPREP",
                                         kAKmodsDefault, "Options MAP2QBT",
                                         "Options QDLMAP", "Options VGN"}),
                    " route_thru_bufg=ok\r\n placer_effort=2\r\n"
                    " router_effort=2\r\n"},
        ProfileCase{"qf1200a_clbs_none_unused_buffers_off_pack",
                    "QF1200A",
                    [](ImplementationOptionsRecord& r) {
                      // For QF1200A the value 0 writes route_thru_blks=never, whereas the QF1400
                      // row above gets no such entry for the same value.
                      r.CLBS = 0;
                      r.UnusedGlobalBuffers = 0; // "never" is for QF1400 only
                      r.PackDesign = 1;
                      r.Placement = 3;
                      r.Routing = 3;
                    },
                    {},
                    Rewritten("QF1200A", {kParam, "Options QDLPREP",
                                          kAKmodsDefault, "Options MAP2QBT",
                                          "Options QDLMAP -F", "Options VGN"}),
                    " route_thru_blks=never\r\n placer_effort=3\r\n"
                    " router_effort=3\r\n"},
        ProfileCase{"qf1400_efforts_outside_1_to_4_add_nothing",
                    "QF1400",
                    [](ImplementationOptionsRecord& r) {
                      // 0 and 5 lie just outside the range on either side. They are not pulled
                      // back to 1 or 4; the placer_effort and router_effort lines are simply left
                      // out.
                      r.Placement = 0;
                      r.Routing = 5;
                    },
                    {},
                    Rewritten("QF1400", {kParam, "Options QDLPREP",
                                         kAKmodsDefault, "Options MAP2QBT",
                                         "Options QDLMAP", "Options VGN"}),
                    " route_thru_bufg=ok\r\n route_thru_blks=ok\r\n"},
        ProfileCase{
            "qf1400_guide_and_constraints",
            "QF1400",
            kDefaults,
            {"TOP.GDE  ", "TOP.CST "},
            Rewritten("QF1400", {kParam, "Options QDLPREP cstfile=TOP.CST",
                                 kAKmodsDefault, "Options MAP2QBT",
                                 "Options QDLMAP", "Options VGN"}),
            " route_thru_bufg=ok\r\n route_thru_blks=ok\r\n"
            " placer_effort=2\r\n router_effort=2\r\n guide=TOP.GDE\r\n"
            " cstfile=TOP.CST\r\n"},
        ProfileCase{
            "qf1200a_guide_and_constraints",
            "QF1200A",
            kDefaults,
            {"TOP.GDE", "TOP.CST"},
            Rewritten("QF1200A", {kParam, "Options QDLPREP cstfile=TOP.CST",
                                  kAKmodsDefault, "Options MAP2QBT",
                                  "Options QDLMAP -K", "Options VGN"}),
            " route_thru_bufg=ok\r\n route_thru_blks=ok\r\n"
            " placer_effort=2\r\n router_effort=2\r\n guide=TOP.GDE\r\n"
            " cstfile=TOP.CST\r\n"},
        // Group B.
        ProfileCase{
            "qf1200_guide_and_constraints_pack_trim",
            "QF1200",
            [](ImplementationOptionsRecord& r) {
              // Adds -F to the QDLMAP line for QF1200. The guide file adds -K after it and also
              // appears as -G on the VGN line, where the constraints file follows as -c.
              r.PackDesign = 1;
              r.TrimUnconnected = 0;
            },
            {"TOP.GDE", "TOP.CST"},
            Rewritten("QF1200",
                      {"", "Options QDLPREP savesig=true cstfile=TOP.CST",
                       "Options KMODS reg_rlocs=false", "Options MAP2QBT",
                       "Options QDLMAP -F -K",
                       "Options VGN -W  -Q -A 2 -R 2 -G TOP.GDE -c "
                       "TOP.CST"}),
            ""},
        ProfileCase{"qf1100_effort_1_and_no_pack_switch",
                    "QF1100",
                    [](ImplementationOptionsRecord& r) {
                      // With both efforts at 1 the VGN line has -Q, as it does at the default 2;
                      // just the numbers after -A and -R change.
                      r.Placement = 1;
                      r.Routing = 1;
                      r.PackDesign = 1; // -F only for QF1200 and QF1200A
                      r.CreateRPMS = 1;
                      // Has no effect for QF1100: its KMODS line has no mergeio entry, so only the
                      // CreateRPMS change shows up, as reg_rlocs=true.
                      r.MergeFFIO = 1;
                    },
                    {},
                    Rewritten("QF1100", {"", "Options QDLPREP",
                                         "Options KMODS reg_rlocs=true",
                                         "Options MAP2QBT", "Options QDLMAP",
                                         "Options VGN -W  -Q -A 1 -R 1"}),
                    ""},
        ProfileCase{"qf1200_effort_3",
                    "QF1200",
                    [](ImplementationOptionsRecord& r) {
                      // From 2 to 3 the switch before the numbers changes from -Q to -Y.
                      r.Placement = 3;
                      r.Routing = 3;
                    },
                    {},
                    Rewritten("QF1200", {"", "Options QDLPREP",
                                         "Options KMODS reg_rlocs=false",
                                         "Options MAP2QBT", "Options QDLMAP",
                                         "Options VGN -W  -Y -A 3 -R 3"}),
                    ""},
        ProfileCase{
            "qf1100_effort_4_routes_with_6",
            "QF1100",
            [](ImplementationOptionsRecord& r) {
              // Effort 4 is the exception: the line has neither -Q nor -Y, and -A gets 6 while -R
              // gets 4. Copying the effort straight into both numbers would break this row.
              r.Placement = 4;
              r.Routing = 4;
            },
            {"TOP.GDE", ""},
            Rewritten("QF1100",
                      {"", "Options QDLPREP", "Options KMODS reg_rlocs=false",
                       "Options MAP2QBT", "Options QDLMAP -K",
                       "Options VGN -W  -A 6 -R 4 -G TOP.GDE"}),
            ""},
        // No group.
        ProfileCase{
            "qf1520_only_rpms_and_constraints",
            "QF1520",
            [](ImplementationOptionsRecord& r) {
              // Each of the ten values differs from its default, yet only reg_rlocs=true results.
              // The guide file leaves no trace either: there is no guide= entry and no -K.
              r = {1, 4, 0, 1, 0, 1, 1, 1, 0, 0};
            },
            {"TOP.GDE", "TOP.CST"},
            Rewritten("QF1520",
                      {kParam, "Options QDLPREP cstfile=TOP.CST",
                       "Options KMODS reg_rlocs=true", "Options MAP2QBT",
                       "Options QDLMAP", "Options VGN"}),
            " cstfile=TOP.CST\r\n"},
        ProfileCase{"qf1810_empty_htr_line_with_constraints",
                    "QF1810",
                    kDefaults,
                    {"", "TOP.CST"},
                    Rewritten("QF1810", {"", "Options QDLPREP cstfile=TOP.CST",
                                         "Options KMODS reg_rlocs=false",
                                         "Options MAP2QBT", "Options QDLMAP",
                                         "Options VGN"}),
                    " cstfile=TOP.CST\r\n"},
        ProfileCase{"lower_case_family_matches_no_row",
                    "qf1400",
                    [](ImplementationOptionsRecord& r) {
                      // The family is compared with its case, so "qf1400" gets none of the QF1400
                      // entries, and switching trimming off adds no savesig=true. CreateRPMS and
                      // the constraints file still count, because they do not depend on the
                      // family.
                      r.TrimUnconnected = 0;
                      r.CreateRPMS = 1;
                    },
                    {"TOP.GDE", "TOP.CST"},
                    Rewritten("qf1400", {"", "Options QDLPREP cstfile=TOP.CST",
                                         "Options KMODS reg_rlocs=true",
                                         "Options MAP2QBT", "Options QDLMAP",
                                         "Options VGN"}),
                    " cstfile=TOP.CST\r\n"},
        // The file's other lines.
        ProfileCase{
            "second_options_vgn_line_left_untouched",
            "QF1400",
            kDefaults,
            {},
            Rewritten("QF1400", {kParam, "Options QDLPREP", kAKmodsDefault,
                                 "Options MAP2QBT", "Options QDLMAP",
                                 "Options VGN", "Options VGN -Y -A 3"}),
            " route_thru_bufg=ok\r\n route_thru_blks=ok\r\n"
            " placer_effort=2\r\n router_effort=2\r\n",
            Lines({"; profile of project demo", "Family QF1100",
                   "Part 4005PC84", "Speed -5", "Options HTR paramfile=OLD.PRO",
                   "Options QDLPREP savesig=true",
                   "Options KMODS reg_rlocs=true", "Options MAP2QBT",
                   "Options QDLMAP -F", "Options VGN -Y", "Options VGN -Y -A 3",
                   "; end"})},
        ProfileCase{"profile_without_options_lines_gets_them_appended",
                    "QF1200",
                    kDefaults,
                    {},
                    // No empty "Options HTR" line is added for QF1200.
                    Lines({"; bare profile", "Part 4010PQ160", "Family QF1200",
                           "Speed -4", "Options QDLPREP",
                           "Options KMODS reg_rlocs=false", "Options MAP2QBT",
                           "Options QDLMAP", "Options VGN -W  -Q -A 2 -R 2"}),
                    "",
                    Lines({"; bare profile", "Part 4005PC84"})},
        ProfileCase{
            "long_lines_and_high_bytes_kept",
            "QF1400",
            kDefaults,
            {},
            Lines({"; " + std::string(300, 'x'), "; \xe9t\xe9 \xfc\xa0\x80\xff",
                   "Family QF1400", "Part 4010PQ160", "Speed -4", kParam,
                   "Options QDLPREP", kAKmodsDefault, "Options MAP2QBT",
                   "Options QDLMAP", "Options VGN"}),
            " route_thru_bufg=ok\r\n route_thru_blks=ok\r\n"
            " placer_effort=2\r\n router_effort=2\r\n",
            Lines({"; " + std::string(300, 'x'), "; \xe9t\xe9 \xfc\xa0\x80\xff",
                   "Family QF1100"})}),
    [](const ::testing::TestParamInfo<ProfileCase>& row) {
      // The name becomes part of the test's name, so it must be unique among the rows and consist
      // of letters, digits and underscores.
      return row.param.name;
    });

} // namespace
} // namespace kelt::test
