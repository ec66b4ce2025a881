// The verification report: the process-wide text that start-up builds line by
// line while it inspects the installation and the current project, and that
// the Settings dialog shows. Lines end with CR LF.
#pragma once

#include <string>

namespace kelt {

// Indents of the report lines: A for headings, B for findings.
inline constexpr const char* kIndentA = "  ";
inline constexpr const char* kIndentB = "      ";

void ClearVerificationReport();
// Appends one line and its CR LF.
void AppendReportLine(const std::string& line);
// The whole report as bytes (Windows-ANSI, as the lines were given).
const std::string& VerificationReportText();

} // namespace kelt
