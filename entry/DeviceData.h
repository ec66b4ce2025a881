// The vendor's device data and the schematic editor's library lines:
// qmdevs.ptl -> devfam.dat, partlist.kdv -> the part table, and the family
// recorded in (and written to) a project's SKETCHER.INI.
//
// The directories these routines read (device table, KDEV and KDEVEPLD
// libraries, part list) are the ones start-up found: Installation() of
// core/Environment.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelt {

// The seven device families, in the order of the family dialog's options.
inline constexpr const char* kFamilyNames[] = {
    "QF1100", "QF1200", "QF1200A", "QF1400", "QF1520", "QF1700", "QF1810"};
inline constexpr int kFamilyCount = 7;

// Writes the sorted devfam.dat beside qmdevs.ptl, unless it exists already.
// True when devfam.dat exists or was written. Shows "Unable to find file
// qmdevs.ptl in SDIR path." / "There is no data in qmdevs.ptl: Length = 0"
// and the DOS error boxes; the message line is restored on every exit.
bool BuildFamilyPackageFile();

// The devfam.dat entries ("family part package speed") for the text of a
// qmdevs.ptl, in file order (unsorted). Lines are cut at the 250-character
// buffer as when read from the file.
std::vector<std::string> FamilyPackageEntries(std::string_view ptlText);

// Fills the part table with the partlist.kdv entries of the project's family
// (family_type of KELT.INI, else STATUS_FAMILY; QF1200A reads as QF1200).
// True when the file was read; when no line matches, the table keeps what it
// had. Any file error or malformed line returns false (the caller shows
// "Problem loading Corvat Device Data").
bool LoadDeviceData();
// The family LoadDeviceData reads the part list for (as given, trailing
// blanks kept; QF1200A as QF1200).
std::string DeviceDataFamily();

// One partlist.kdv line parsed: false when the line is not a "part" line.
// A "part" line whose third field has no "." (or whose second field is
// shorter than the part name) sets malformed and returns false.
struct PartListLine {
  std::string family; // "QF" + field 1 after its first four characters
  std::string part;
  std::string package;
};
bool ParsePartListLine(std::string_view line, PartListLine& out,
                       bool& malformed);

// Makes LoadDeviceData, followed by the speed grades of devfam.dat
// (LoadDeviceTableGrades, SpeedGrades.h), the part table's loader (FillPartList
// reloads through it); a failure of either marks the reload failed
// (PartTableLoadFailed). Linking this module already installs it; calling again
// is harmless.
void InstallDeviceDataLoader();

// Reads the family from the project's SKETCHER.INI library lines and stores
// it upper-cased in STATUS_FAMILY ("QF1200A" when "qf1200" is followed by a
// "(kmods)" line). True when a family was found.
bool FamilyFromSketcherLines(const std::string& projectDirectory);

// The family found in SKETCHER.INI lines (already read, trailing blanks
// removed), upper-cased; "" when none. The pure part of the routine above.
std::string FamilyFromLines(const std::vector<std::string>& lines);

// The vendor library lines for a family (any case), without line ends: in
// the KDEV library directory for every family but QF1810, which uses the
// KDEVEPLD one. Directories are written in their on-disk spelling, library
// names in lower case. Empty for an unknown family or an empty directory.
std::vector<std::string> VendorLibraryLines(const std::string& family,
                                            const std::string& kdevLibrary,
                                            const std::string& kdevepldLibrary);

// Rewrites the project's SKETCHER.INI atomically: the lines up to and with
// the first "DIR [..p..]" line, then the family's vendor library lines. True
// when the file was rewritten; on failure the old file is left whole.
bool WriteFamilyLibraries(const std::string& projectDirectory,
                          const std::string& family);

} // namespace kelt
