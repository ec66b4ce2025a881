// The wording, indents and wrapping of each verification report line.
#include "verify/VerificationLines.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>

namespace kelt {
namespace {

const std::string B = "      ";
const std::string kPath70 =
    std::string(60, 'p') + "/usr/bin12"; // 70 characters

struct LinesCase {
  std::string name;
  std::function<ReportLines()> build;
  ReportLines expected;
};
void PrintTo(const LinesCase& c, std::ostream* os) {
  *os << c.name;
}

class ReportLineTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ReportLineTest, GivesTheLinesOfTheFinding) {
  EXPECT_EQ(GetParam().build(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReportLineTest,
    ::testing::Values(
        LinesCase{"environment heading with 26 macrons after a blank",
                  [] { return EnvironmentHeadingLines(); },
                  {"  ORVANE ENVIRONMENT:", "   " + std::string(26, '\xAF')}},
        LinesCase{
            "FPGA heading after an empty line with 27 macrons",
            [] { return FpgaHeadingLines(); },
            {"", "  FPGA DESIGN ENVIRONMENT:", "  " + std::string(27, '\xAF')}},
        LinesCase{"SDIR value upper-cased as set",
                  [] { return SdirLines("/opt/orvane;;/srv/Sdir", false); },
                  {B + "SDIR = /OPT/ORVANE;;/SRV/SDIR"}},
        LinesCase{"SDIR without entries is an error",
                  [] { return SdirLines(";;", true); },
                  {B + "ERROR: SDIR ENVIRONMENT VARIABLE WAS NOT FOUND "}},
        LinesCase{"PATH of 70 characters stays on one line",
                  [] { return PathLines(kPath70, false); },
                  {B + "PATH = " + std::string(60, 'P') + "/USR/BIN12"}},
        LinesCase{"PATH of 71 characters wraps its last one",
                  [] { return PathLines(kPath70 + "x", false); },
                  {B + "PATH = " + std::string(60, 'P') + "/USR/BIN12",
                   B + "     X"}},
        LinesCase{"PATH of 100 characters: 71 to 100 after eleven blanks",
                  [] {
                    return PathLines(
                        std::string(70, 'a') + std::string(30, 'b'), false);
                  },
                  {B + "PATH = " + std::string(70, 'A'),
                   std::string(11, ' ') + std::string(30, 'B')}},
        LinesCase{"PATH missing is an error",
                  [] { return PathLines("", true); },
                  {B + "ERROR: PATH ENVIRONMENT VARIABLE WAS NOT FOUND "}},
        LinesCase{"device table found shows its directory",
                  [] { return DeviceTableLines("/demo/sdir"); },
                  {B + "QMDEVS.PTL IN SDIR PATH WAS FOUND : /DEMO/SDIR"}},
        LinesCase{"device table not found",
                  [] { return DeviceTableLines("NOT_FOUND"); },
                  {B + "ERROR: QMDEVS.PTL IN SDIR PATH WAS NOT FOUND "}},
        LinesCase{
            "KDEV found shows the variable",
            [] { return KdevLines("/a;/demo/kdev", "/demo/kdev/unified"); },
            {B + "KDEV = /A;/DEMO/KDEV"}},
        LinesCase{
            "KDEV without unified is an error",
            [] { return KdevLines("/demo/kdev", ""); },
            {B +
             "ERROR: KDEV ENVIRONMENT VARIABLE OR \\UNIFIED WAS NOT FOUND "}},
        LinesCase{"KDEVEPLD found",
                  [] {
                    return KdevepldLines("/demo/epld",
                                         "/demo/epld/LIB/STDLIBS");
                  },
                  {B + "KDEVEPLD = /DEMO/EPLD"}},
        LinesCase{"KDEVEPLD missing is no error (two blanks before WAS)",
                  [] { return KdevepldLines("", ""); },
                  {B + "KDEVEPLD ENVIRONMENT VARIABLE  WAS NOT FOUND "}},
        LinesCase{"vendor data directory found",
                  [] { return VendorDataLines("/demo/kdev/data"); },
                  {B + "ZPF.PRO IN KDEV PATH FOUND : /DEMO/KDEV/DATA"}},
        LinesCase{"vendor data directory not found",
                  [] { return VendorDataLines(""); },
                  {B + "ERROR: ZPF.PRO IN KDEV PATH NOT FOUND "}},
        LinesCase{"suite SKETCHER.INI found",
                  [] { return SuiteSketcherLines(true); },
                  {B + "SKETCHER.INI FILE FOUND "}},
        LinesCase{"suite SKETCHER.INI missing",
                  [] { return SuiteSketcherLines(false); },
                  {B + "ERROR: SKETCHER.INI FILE NOT FOUND "}},
        LinesCase{
            "device data read names the table file",
            [] { return DeviceDataLines(true, "/demo/sdir"); },
            {B + "QMDEVS.PTL WAS SUCCESSFULLY READ: /DEMO/SDIR/QMDEVS.PTL"}},
        LinesCase{"device data not read",
                  [] { return DeviceDataLines(false, "NOT_FOUND"); },
                  {B + "ERROR: QMDEVS.PTL WAS NOT SUCCESSFULLY READ"}},
        LinesCase{"project verified",
                  [] { return ProjectVerificationLines(true); },
                  {B + "PROJECT VERIFICATION OK "}},
        LinesCase{"project not verified",
                  [] { return ProjectVerificationLines(false); },
                  {B + "ERROR: PROJECT VERIFICATION FAILED "}},
        LinesCase{"suite tool found",
                  [] { return SuiteToolLines("planix.exe", true); },
                  {B + "PLANIX.EXE WAS FOUND "}},
        LinesCase{"suite tool missing is an error",
                  [] { return SuiteToolLines("wavel.exe", false); },
                  {B + "ERROR: WAVEL.EXE WAS NOT FOUND "}},
        LinesCase{"vendor tool found",
                  [] { return VendorToolLines("kdesk.exe", true); },
                  {B + "KDESK.EXE WAS FOUND "}},
        LinesCase{"vendor tool missing is a warning",
                  [] { return VendorToolLines("wir2qdl.exe", false); },
                  {B + "WARNING: WIR2QDL.EXE WAS NOT FOUND "}}),
    [](const ::testing::TestParamInfo<LinesCase>& testInfo) {
      std::string name;
      for (char c : testInfo.param.name) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

TEST(ReportLineTest, UpperCasesOnlyAsciiLettersOfAValue) {
  // Other bytes (here a UTF-8 name) pass unchanged, so the value stays whole.
  EXPECT_EQ(SdirLines("/home/j\xC3\xBCrgen", false),
            ReportLines{B + "SDIR = /HOME/J\xC3\xBCRGEN"});
}

} // namespace
} // namespace kelt
