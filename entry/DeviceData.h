// The vendor's device data and the schematic editor's library lines:
// qmdevs.ptl -> devfam.dat, partlist.kdv -> the part table, and the family
// recorded in (and written to) a project's SKETCHER.INI.
//
// The directories these routines read are found once by the installation
// checks at start-up, which hand them over with SetDeviceDirectories.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelt {

// The text a directory holds when the device table was not found on SDIR.
inline constexpr const char* kNotFound = "NOT_FOUND";

// The seven device families, in the order of the family dialog's options.
inline constexpr const char* kFamilyNames[] = {
    "QF1100", "QF1200", "QF1200A", "QF1400", "QF1520", "QF1700", "QF1810"};
inline constexpr int kFamilyCount = 7;

// Where the device data and vendor libraries live. Upper-cased texts as the
// checks found them; paths are opened through ResolvePath, so any case works.
struct DeviceDirectories {
  // First SDIR entry holding qmdevs.ptl (devfam.dat is written there), or
  // kNotFound.
  std::string deviceTable = kNotFound;
  // First KDEV entry with an "unified" sub-directory, + "\unified"; "" if none.
  std::string kdevLibrary;
  // First KDEVEPLD entry with "LIB\STDLIBS", + "\LIB\STDLIBS"; "" if none.
  std::string kdeveplLibrary;
  // First KDEV entry holding "data\partlist.kdv", + "\DATA"; "" if none.
  std::string partList;
};

// The process-wide directories (defaults above until start-up sets them).
const DeviceDirectories& GetDeviceDirectories();
void SetDeviceDirectories(const DeviceDirectories& directories);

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

// One partlist.kdv line parsed: false when the line is not a "part" line.
// A "part" line whose third field has no "." (or whose second field is
// shorter than the part name) sets malformed and returns false.
struct PartListLine {
  std::string family; // "QF" + field 1 after its first four characters
  std::string part;
  std::string package;
};
bool ParsePartListLine(std::string_view line, PartListLine& out, bool& malformed);

// Makes LoadDeviceData the part table's loader (FillPartList reloads through
// it). Linking this module already installs it; calling again is harmless.
void InstallDeviceDataLoader();

// Reads the family from the project's SKETCHER.INI library lines and stores
// it upper-cased in STATUS_FAMILY ("QF1200A" when "qf1200" is followed by a
// "(kmods)" line). True when a family was found.
bool FamilyFromSketcherLines(const std::string& projectDirectory);

// The family found in SKETCHER.INI lines (already read, trailing blanks
// removed), upper-cased; "" when none. The pure part of the routine above.
std::string FamilyFromLines(const std::vector<std::string>& lines);

// The vendor library lines for a family, without line ends: KDEV library
// directory for every family but QF1810, which uses the KDEVEPLD one. Empty
// for an unknown family.
std::vector<std::string> VendorLibraryLines(const std::string& family,
                                            const DeviceDirectories& dirs);

// Rewrites the project's SKETCHER.INI atomically: the lines up to and with
// the first "DIR [..p..]" line, then the family's vendor library lines. True
// when the file was rewritten; on failure the old file is left whole.
bool WriteFamilyLibraries(const std::string& projectDirectory,
                          const std::string& family);

} // namespace kelt
