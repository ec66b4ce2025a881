#include "ProjectSetup.h"

#include "ProjectIni.h"
#include "core/ErrorReporting.h"
#include "core/FileLayer.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kelt {

bool CreateProjectIni(const std::string& projectDirectory) {
  const std::string file = JoinPath(projectDirectory, kSettingsFileName);
  static constexpr std::array<const char*, 5> kLines = {
      "[settings]", "design_type=SCHEMATIC",
      "design_name=", "epld_signature=", "design_part="};

  FCreate(file);
  if (CheckDosError("FCreate creating " + file))
    return false;
  // A file we could not finish is no settings file: leave none behind, so
  // that the next start creates it afresh instead of trusting a stub.
  auto discard = [&file](int openNumber) {
    if (openNumber > 0)
      FClose(openNumber);
    KillFile(file);
    ClearDosError();
    return false;
  };
  const int number = FreeFile();
  FOpens(file, number);
  if (CheckDosError("Fopens opening " + file))
    return discard(0);
  for (const char* line : kLines) {
    FPut(number, std::string(line) + CRLF());
    if (CheckDosError("FPut writing to " + file))
      return discard(number);
  }
  FClose(number);
  if (CheckDosError("FClose closing " + file))
    return discard(0);
  return Exist(file);
}

std::string RTrim(const std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string CutAtFirstDot(const std::string& fileName) {
  const std::string name = RTrim(fileName);
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

int DigitsToInt(const std::string& text) {
  // The speed value is a 16-bit integer: a long run of digits saturates
  // instead of overflowing.
  long long value = 0;
  bool any = false;
  for (const char c : text) {
    if (c < '0' || c > '9')
      continue;
    any = true;
    if (value <= std::numeric_limits<short>::max())
      value = value * 10 + (c - '0');
  }
  if (!any)
    return 0;
  return static_cast<int>(
      std::min<long long>(value, std::numeric_limits<short>::max()));
}

} // namespace kelt
