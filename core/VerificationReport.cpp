// Storage of the verification report.
#include "VerificationReport.h"

namespace kelt {
namespace {

std::string& Report() {
  static std::string report;
  return report;
}

} // namespace

void ClearVerificationReport() {
  Report().clear();
}

void AppendReportLine(const std::string& line) {
  Report() += line;
  Report() += "\r\n";
}

const std::string& VerificationReportText() {
  return Report();
}

} // namespace kelt
