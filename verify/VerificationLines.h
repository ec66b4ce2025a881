// The lines of the verification report, one builder per finding. Each
// returns the finished lines (without CR LF) for what start-up found, so the
// wording, indents and wrapping can be checked apart from the file system.
#pragma once

#include <string>
#include <vector>

namespace kelt {

using ReportLines = std::vector<std::string>;

// Windows-ANSI macron, the underline character of the two headings.
inline constexpr char kMacron = '\xAF';
// A PATH value longer than this goes on on a continuation line.
inline constexpr std::size_t kPathLineWidth = 70;

ReportLines EnvironmentHeadingLines();
// value: the variable as set; listEmpty: no entry survived the split.
ReportLines SdirLines(const std::string& value, bool listEmpty);
ReportLines PathLines(const std::string& value, bool listEmpty);
// directory: the device-table directory, or "NOT_FOUND".
ReportLines DeviceTableLines(const std::string& directory);
ReportLines KdevLines(const std::string& value,
                      const std::string& libraryDirectory);
ReportLines KdevepldLines(const std::string& value,
                          const std::string& libraryDirectory);
// directory: the vendor data directory, empty when not found.
ReportLines VendorDataLines(const std::string& directory);
ReportLines SuiteSketcherLines(bool found);
ReportLines DeviceDataLines(bool built,
                            const std::string& deviceTableDirectory);
ReportLines ProjectVerificationLines(bool succeeded);
// One line per program of the suite (missing: an error) ...
ReportLines SuiteToolLines(const std::string& fileName, bool found);
// ... and of the vendor (missing: a warning).
ReportLines VendorToolLines(const std::string& fileName, bool found);
// The empty line and the heading of the vendor part.
ReportLines FpgaHeadingLines();

// The program files checked on PATH, in report order.
inline constexpr const char* kSuiteTools[] = {"planix.exe", "scriba.exe",
                                              "simora.exe", "wavel.exe"};
inline constexpr const char* kVendorTools[] = {"qbuild.exe", "wir2qdl.exe",
                                               "kdesk.exe"};

} // namespace kelt
