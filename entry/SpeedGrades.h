// The speed grades of the Speed lists. The vendor's part list names none, so
// every part and package would offer only a blank Speed entry and a full
// part name without its grade; the device table devfam.dat (family, part,
// package, speed grade per line) lists them. Loading the part table checks
// that the file has the family; the Speed list routine then asks it for the
// grades of the chosen part and package (SpeedGradeSource of
// project/PartTable.h), read afresh each time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelt {

class DeviceTableGrades {
public:
  // Takes the file for the family (QF1200A lines count as QF1200, whose
  // part table they share). Lines are read with a 250-character buffer;
  // lines with fewer than four fields name no grade. False, taking nothing
  // and showing no box, when the file cannot be read or has no line of the
  // family (missing, empty or malformed).
  bool Read(const std::string& devfamPath, const std::string& family);

  // The grades of a part and package in file order; none when the table
  // lists none or cannot be read any more.
  std::vector<std::string> Of(std::string_view part,
                              std::string_view package) const;

private:
  std::string m_path;   // empty until a table of the family was found
  std::string m_family; // as the part table names it
};

// Reads devfam.dat of the device-table directory for the family of the part
// list (the device data's family, DeviceDataFamily) and makes it the Speed
// lists' grade source; false (and no source) as Read.
bool LoadDeviceTableGrades(const std::string& family);

} // namespace kelt
