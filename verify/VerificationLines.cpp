// Wording of the verification report lines.
#include "VerificationLines.h"

#include "core/Environment.h"
#include "core/FileLayer.h"
#include "core/VerificationReport.h"

namespace kelt {
namespace {

const std::string kA = kIndentA;
const std::string kB = kIndentB;

std::string Found(const std::string& subject) {
  return kB + subject + "FOUND ";
}
std::string NotFoundError(const std::string& subject) {
  return kB + "ERROR: " + subject + "NOT FOUND ";
}

} // namespace

ReportLines EnvironmentHeadingLines() {
  return {kA + "ORVANE ENVIRONMENT:", kA + " " + std::string(26, kMacron)};
}

ReportLines SdirLines(const std::string& value, bool listEmpty) {
  if (listEmpty) {
    return {NotFoundError("SDIR ENVIRONMENT VARIABLE WAS ")};
  }
  return {kB + "SDIR = " + UpperCase(value)};
}

ReportLines PathLines(const std::string& value, bool listEmpty) {
  if (listEmpty) {
    return {NotFoundError("PATH ENVIRONMENT VARIABLE WAS ")};
  }
  const std::string upper = UpperCase(value);
  if (upper.size() <= kPathLineWidth) {
    return {kB + "PATH = " + upper};
  }
  return {kB + "PATH = " + upper.substr(0, kPathLineWidth),
          kB + "     " + upper.substr(kPathLineWidth)};
}

ReportLines DeviceTableLines(const std::string& directory) {
  const std::string subject = "QMDEVS.PTL IN SDIR PATH WAS ";
  if (directory.empty() || directory == kLookupNotFound) {
    return {NotFoundError(subject)};
  }
  return {Found(subject) + ": " + UpperCase(directory)};
}

ReportLines KdevLines(const std::string& value,
                      const std::string& libraryDirectory) {
  if (libraryDirectory.empty()) {
    return {NotFoundError("KDEV ENVIRONMENT VARIABLE OR \\UNIFIED WAS ")};
  }
  return {kB + "KDEV = " + UpperCase(value)};
}

ReportLines KdevepldLines(const std::string& value,
                          const std::string& libraryDirectory) {
  if (libraryDirectory.empty()) {
    // Only the EPLD family needs it: no error.
    return {kB + "KDEVEPLD ENVIRONMENT VARIABLE  WAS NOT FOUND "};
  }
  return {kB + "KDEVEPLD = " + UpperCase(value)};
}

ReportLines VendorDataLines(const std::string& directory) {
  const std::string subject = "ZPF.PRO IN KDEV PATH ";
  if (directory.empty()) {
    return {NotFoundError(subject)};
  }
  return {Found(subject) + ": " + UpperCase(directory)};
}

ReportLines SuiteSketcherLines(bool found) {
  const std::string subject = "SKETCHER.INI FILE ";
  return {found ? Found(subject) : NotFoundError(subject)};
}

ReportLines DeviceDataLines(bool built,
                            const std::string& deviceTableDirectory) {
  if (!built) {
    return {kB + "ERROR: QMDEVS.PTL WAS NOT SUCCESSFULLY READ"};
  }
  return {kB + "QMDEVS.PTL WAS SUCCESSFULLY READ: " +
          JoinPath(UpperCase(deviceTableDirectory), "QMDEVS.PTL")};
}

ReportLines ProjectVerificationLines(bool succeeded) {
  if (succeeded) {
    return {kB + "PROJECT VERIFICATION OK "};
  }
  return {kB + "ERROR: PROJECT VERIFICATION FAILED "};
}

ReportLines SuiteToolLines(const std::string& fileName, bool found) {
  const std::string subject = UpperCase(fileName) + " WAS ";
  return {found ? Found(subject) : NotFoundError(subject)};
}

ReportLines VendorToolLines(const std::string& fileName, bool found) {
  const std::string subject = UpperCase(fileName) + " WAS ";
  return {found ? Found(subject) : kB + "WARNING: " + subject + "NOT FOUND "};
}

ReportLines FpgaHeadingLines() {
  return {"", kA + "FPGA DESIGN ENVIRONMENT:", kA + std::string(27, kMacron)};
}

} // namespace kelt
