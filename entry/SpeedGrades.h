// The speed grades of the part table. The vendor's part list names none, so
// every part and package would offer only a blank Speed entry and a full
// part name without its grade; the device table devfam.dat (family, part,
// package, speed grade per line) lists them, and they are taken from there.
#pragma once

#include "project/PartTable.h"

#include <string>
#include <vector>

namespace kelt {

// Gives every table entry without a speed one entry per speed grade that
// the devfam.dat file lists for its part and package within the family
// (QF1200A lines count as QF1200, whose part table they share), in file
// order. Entries that already carry a speed, or for which the file lists
// none, stay as they are. Lines are read with a 250-character buffer; lines
// with fewer than four fields name no grade.
//
// False, with the table unchanged and no box shown, when the file cannot be
// read or gives no grade to any entry of the table (missing, empty or
// malformed); an empty table is no failure.
bool AddSpeedGrades(const std::string& devfamPath, const std::string& family,
                    std::vector<PartEntry>& table);

// AddSpeedGrades with devfam.dat of the device-table directory, the family
// of the part list (DeviceDataFamily) and the process-wide part table.
bool AddDeviceTableSpeedGrades();

} // namespace kelt
