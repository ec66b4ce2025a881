// Device data: devfam.dat from qmdevs.ptl, the part table from partlist.kdv,
// and the family's library lines in SKETCHER.INI.
#include "DeviceData.h"

#include "core/TextLines.h"

#include "SpeedGrades.h"

#include "core/Environment.h"
#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/UserPort.h"
#include "project/PartTable.h"
#include "project/ProjectIni.h"
#include "project/ProjectSetup.h"
#include "project/ProjectStatus.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <utility>

namespace kelt {
namespace {

constexpr int kPtlBuffer = 250;
constexpr int kPartListBuffer = 350;
constexpr int kIniBuffer = 100;
constexpr const char* kFamilyListText =
    "QF1100_QF1200_QF1400_QF1520_QF1810_QF1700";

// Fields separated by one or more blanks; empty fields are skipped.
class Fields {
public:
  explicit Fields(std::string_view text) : m_text(text) {}
  // The next field, or false when none is left.
  bool Next(std::string_view& field) {
    while (m_pos < m_text.size() && m_text[m_pos] == ' ')
      ++m_pos;
    if (m_pos >= m_text.size())
      return false;
    const std::size_t end = std::min(m_text.find(' ', m_pos), m_text.size());
    field = m_text.substr(m_pos, end - m_pos);
    m_pos = end;
    return true;
  }

private:
  std::string_view m_text;
  std::size_t m_pos = 0;
};

bool ContainsNoCase(std::string_view text, std::string_view search) {
  return LowerCase(std::string(text)).find(LowerCase(std::string(search))) !=
         std::string::npos;
}

// The current device while qmdevs.ptl is read. The family of the "DEV" line
// is kept apart from the family written, which is QF1200A for QF1200 parts
// ending in "A" or "L".
class PtlReader {
public:
  // Calls sink(family, part, package, speed) for every speed grade.
  template <typename Sink> void Line(std::string_view line, Sink&& sink) {
    if (line.substr(0, 3) == "DEV") {
      Fields fields(line);
      std::string_view field;
      fields.Next(field); // the keyword
      if (fields.Next(field)) {
        m_devFamily = field;
        if (fields.Next(field)) {
          m_part = field;
          if (fields.Next(field))
            m_package = field;
        }
      }
      m_family = m_devFamily;
      if (m_devFamily == "QF1200" && !m_part.empty() &&
          (m_part.back() == 'A' || m_part.back() == 'L'))
        m_family = "QF1200A";
    } else if (line.substr(0, 3) == "SPD" || line.substr(0, 5) == "SPEED") {
      Fields fields(line);
      std::string_view speed;
      fields.Next(speed); // the keyword
      while (fields.Next(speed))
        sink(m_family, m_part, m_package, speed);
    }
  }

private:
  std::string m_devFamily;
  std::string m_family;
  std::string m_part;
  std::string m_package;
};

// All entries in one buffer, sorted through offsets: a million small strings
// would cost a million allocations. Each entry carries its first 24
// bytes as three big-endian numbers, which settle most comparisons without
// touching the buffer; threads sort parts of a large list and merge them.
class EntryArena {
public:
  // Room for about what a file of this length gives, so that the buffer is
  // not copied again and again while it grows.
  void Reserve(std::int64_t fileLength) {
    const auto length =
        static_cast<std::size_t>(std::max<std::int64_t>(fileLength, 0));
    m_bytes.reserve(std::min<std::size_t>(length, std::size_t{1} << 30));
    m_entries.reserve(std::min<std::size_t>(length / 16, std::size_t{1} << 26));
  }

  void Add(std::string_view family, std::string_view part,
           std::string_view package, std::string_view speed) {
    const std::size_t start = m_bytes.size();
    m_bytes.append(family).append(1, ' ').append(part).append(1, ' ');
    m_bytes.append(package).append(1, ' ').append(speed);
    const std::string_view entry = std::string_view(m_bytes).substr(start);
    m_entries.push_back(
        {Key(entry, 0), Key(entry, 8), Key(entry, 16), start, entry.size()});
  }

  // The sorted entries, each followed by CR LF.
  std::string SortedText() {
    const std::string_view all(m_bytes);
    const auto less = [all](const Span& a, const Span& b) {
      if (a.key0 != b.key0)
        return a.key0 < b.key0;
      if (a.key1 != b.key1)
        return a.key1 < b.key1;
      if (a.key2 != b.key2)
        return a.key2 < b.key2;
      return all.substr(a.start, a.length) < all.substr(b.start, b.length);
    };
    ParallelSort(m_entries, less);
    std::string text;
    text.reserve(m_bytes.size() + 2 * m_entries.size());
    for (const Span& s : m_entries)
      text.append(all.substr(s.start, s.length)).append("\r\n");
    return text;
  }

private:
  struct Span {
    std::uint64_t key0;
    std::uint64_t key1;
    std::uint64_t key2;
    std::size_t start;
    std::size_t length;
  };

  // Bytes from..from+7 as a number that orders like the bytes (missing bytes
  // count as 0, below every byte, so a prefix sorts first; a real 0 byte is
  // told apart by the full comparison).
  static std::uint64_t Key(std::string_view entry, std::size_t from) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      key <<= 8;
      if (from + i < entry.size())
        key |= static_cast<unsigned char>(entry[from + i]);
    }
    return key;
  }

  template <typename Less>
  static void ParallelSort(std::vector<Span>& list, Less less) {
    constexpr std::size_t kMinPerThread = 1 << 16;
    const std::size_t threads = std::min<std::size_t>(
        {std::max(1U, std::thread::hardware_concurrency()), 8,
         list.size() / kMinPerThread + 1});
    if (threads < 2) {
      std::sort(list.begin(), list.end(), less);
      return;
    }
    std::vector<std::size_t> bounds;
    for (std::size_t i = 0; i <= threads; ++i)
      bounds.push_back(list.size() * i / threads);
    const auto at = [&list](std::size_t i) {
      return list.begin() + static_cast<std::ptrdiff_t>(i);
    };
    {
      std::vector<std::jthread> workers;
      for (std::size_t i = 0; i < threads; ++i)
        workers.emplace_back(
            [&, i] { std::sort(at(bounds[i]), at(bounds[i + 1]), less); });
    }
    // Merge neighbouring runs pairwise until one is left.
    while (bounds.size() > 2) {
      std::vector<std::size_t> next{0};
      std::vector<std::jthread> workers;
      for (std::size_t i = 0; i + 2 < bounds.size(); i += 2) {
        workers.emplace_back([&, i] {
          std::inplace_merge(at(bounds[i]), at(bounds[i + 1]),
                             at(bounds[i + 2]), less);
        });
        next.push_back(bounds[i + 2]);
      }
      if (bounds.size() % 2 == 0)
        next.push_back(bounds.back());
      workers.clear();
      bounds = std::move(next);
    }
  }

  std::string m_bytes;
  std::vector<Span> m_entries;
};

// Restores the message line (and the pointer, when it was set) on every exit.
class ProgressGuard {
public:
  explicit ProgressGuard(const std::string& text, bool busy)
      : m_old(SwapMessage(text)), m_busy(busy) {
    if (m_busy)
      User().SetBusy(true);
  }
  ~ProgressGuard() {
    if (m_busy)
      User().SetBusy(false);
    ShowMessage(m_old);
  }
  ProgressGuard(const ProgressGuard&) = delete;
  ProgressGuard& operator=(const ProgressGuard&) = delete;

private:
  std::string m_old;
  bool m_busy;
};

// A file number that is closed when the routine leaves, whatever the path.
class OpenedFile {
public:
  OpenedFile() = default;
  ~OpenedFile() { Close(); }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  // Opens the file; false (after the DOS error box) when it cannot.
  bool Open(const std::string& path, const std::string& checkText) {
    const int number = FreeFile();
    FOpens(path, number);
    if (CheckDosError(checkText))
      return false;
    m_number = number;
    return true;
  }
  // Closes it now; false after a reported error.
  bool Close(const std::string& checkText = {}) {
    if (m_number == 0)
      return true;
    FClose(m_number);
    m_number = 0;
    return !CheckDosError(checkText);
  }
  int Number() const { return m_number; }

private:
  int m_number = 0;
};

// The lines of a SKETCHER.INI, trailing blanks removed, kept whole.
bool ReadSketcherLines(const std::string& path,
                       std::vector<std::string>& lines) {
  OpenedFile file;
  if (!file.Open(path, "opening for reading: " + path))
    return false;
  while (!FEof(file.Number())) {
    // Lines are kept whole: a long one is written back as it was.
    std::string line = FLInput(file.Number(), 1 << 30);
    if (CheckDosError("FLInput reading " + path))
      return false;
    lines.push_back(RTrim(line));
  }
  return file.Close("closing after reading: " + path);
}

bool IsComment(const std::string& line) {
  return !line.empty() && line[0] == '|';
}

// A "DIR" token followed by a "[...]" flag word containing "p".
bool EndsPreservedHead(const std::string& line) {
  if (IsComment(line))
    return false;
  Fields fields(line);
  std::string_view previous;
  std::string_view field;
  bool havePrevious = false;
  while (fields.Next(field)) {
    if (havePrevious && LowerCase(std::string(previous)) == "dir" &&
        field.size() >= 2 && field.front() == '[' && field.back() == ']' &&
        (field.find('p') != std::string_view::npos ||
         field.find('P') != std::string_view::npos))
      return true;
    previous = field;
    havePrevious = true;
  }
  return false;
}

// A library line: "DIR [rm] " + the directory in its own spelling + the
// library name in lower case.
std::string LibraryLine(const std::string& directory, const std::string& folder,
                        const std::string& library) {
  return "DIR [rm] " + ResolvePath(JoinPath(directory, LowerCase(folder))) +
         " (" + LowerCase(library) + ")";
}

const bool g_loaderInstalled = (InstallDeviceDataLoader(), true);

} // namespace

// --- qmdevs.ptl -> devfam.dat ----------------------------------------------

std::vector<std::string> FamilyPackageEntries(std::string_view ptlText) {
  std::vector<std::string> entries;
  PtlReader reader;
  ForEachLine(ptlText, LineRule{}, [&](const TextLine& read) {
    const std::string_view line = read.text.substr(0, kPtlBuffer);
    reader.Line(line, [&](std::string_view family, std::string_view part,
                          std::string_view package, std::string_view speed) {
      std::string entry(family);
      entry.append(1, ' ').append(part).append(1, ' ').append(package);
      entries.push_back(entry.append(1, ' ').append(speed));
    });
  });
  return entries;
}

bool BuildFamilyPackageFile() {
  const std::string& directory = DeviceTableDirectory();
  if (directory.empty() || directory == kLookupNotFound) {
    ShowBox("Unable to find file qmdevs.ptl in SDIR path.", Icon::Exclamation,
            Buttons::Ok, "Initialization");
    return false;
  }
  const std::string devfam = ResolvePath(JoinPath(directory, "devfam.dat"));
  if (Exist(devfam))
    return true;
  ClearDosError();

  const ProgressGuard progress("Reading qmdevs.ptl", false);
  const std::string ptl = ResolvePath(JoinPath(directory, "qmdevs.ptl"));
  OpenedFile input;
  if (!input.Open(ptl, "Fopens opening " + ptl))
    return false;
  const std::int64_t length = FLof(input.Number());
  if (CheckDosError("Fopens opening " + ptl))
    return false;
  if (length == 0) {
    // No devfam.dat is left behind: an empty one would be trusted on the
    // next start.
    ShowBox("There is no data in qmdevs.ptl: Length = 0", Icon::Exclamation,
            Buttons::Ok, "Read Corvat Data");
    return false;
  }

  PtlReader reader;
  EntryArena entries;
  entries.Reserve(length);
  const std::string eofText = "FEof checking " + ptl;
  const std::string readText = "FLInput reading " + ptl;
  for (;;) {
    const bool atEnd = FEof(input.Number());
    if (CheckDosError(eofText))
      return false;
    if (atEnd)
      break;
    const std::string line = FLInput(input.Number(), kPtlBuffer);
    if (CheckDosError(readText))
      return false;
    reader.Line(line, [&](std::string_view family, std::string_view part,
                          std::string_view package, std::string_view speed) {
      entries.Add(family, part, package, speed);
    });
  }
  if (!input.Close("FClose closing " + ptl))
    return false;

  // Written whole or not at all, so a failed run leaves no partial list
  // that the next start would trust.
  RewriteFile(devfam, entries.SortedText());
  return !CheckDosError("FCreate creating " + devfam);
}

// --- partlist.kdv -> part table ----------------------------------------------

bool ParsePartListLine(std::string_view line, PartListLine& out,
                       bool& malformed) {
  malformed = false;
  if (line.substr(0, 4) != "part")
    return false;
  Fields fields(line);
  std::string_view f1;
  std::string_view f2;
  std::string_view f3;
  fields.Next(f1);
  fields.Next(f2);
  fields.Next(f3);
  const std::size_t dot = f3.find('.');
  if (dot == std::string_view::npos) {
    malformed = true; // the part name cannot be taken from field 3
    return false;
  }
  out.family =
      "QF" + std::string(f1.substr(std::min<std::size_t>(4, f1.size())));
  out.part = RTrim(std::string(f3.substr(0, dot)));
  out.package = f2.size() > out.part.size()
                    ? RTrim(std::string(f2.substr(out.part.size())))
                    : std::string();
  return true;
}

std::string DeviceDataFamily() {
  std::string family = RTrim(ReadIni(kSettingsSection, "family_type", "",
                                     kIniBuffer, ProjectIniPath()));
  if (family.empty())
    family = ProjectStatus(STATUS_FAMILY);
  if (UpperCase(RTrim(family)) == "QF1200A")
    family = "QF1200";
  return family;
}

bool LoadDeviceData() {
  const std::string family = DeviceDataFamily();
  const std::string wanted = UpperCase(RTrim(family));

  const ProgressGuard progress("Reading in Corvat device data for family: " +
                                   family + ". Please wait...",
                               true);
  const std::string path =
      ResolvePath(JoinPath(PartListDirectory(), "partlist.kdv"));
  OpenedFile file;
  if (!file.Open(path,
                 "opening " + path + " for Corvat Device data load:Fopens"))
    return false;

  // Collected apart, so a failure half-way leaves the table as it was. Room
  // for about as many entries as a file of this length holds, so that a big
  // part list is not moved again and again while it grows.
  std::vector<PartEntry> loaded;
  loaded.reserve(static_cast<std::size_t>(
      std::clamp<std::int64_t>(FLof(file.Number()) / 24, 0, 1 << 18)));
  ClearDosError();
  const std::string readText = "FLInput reading " + path;
  while (!FEof(file.Number())) {
    const std::string line = FLInput(file.Number(), kPartListBuffer);
    if (CheckDosError(readText))
      return false;
    PartListLine parsed;
    bool malformed = false;
    if (!ParsePartListLine(line, parsed, malformed)) {
      if (malformed)
        return false;
      continue;
    }
    if (UpperCase(RTrim(parsed.family)) == wanted)
      loaded.push_back({parsed.part, parsed.package, {}});
  }
  if (!file.Close("FClose closing " + path))
    return false;
  if (!loaded.empty())
    PartTable() = std::move(loaded);
  return true;
}

void InstallDeviceDataLoader() {
  // The part list names no speed grades; devfam.dat adds them, so that the
  // Speed lists offer what the device table lists.
  SetPartTableLoader([] {
    if (!LoadDeviceData() || !LoadDeviceTableGrades(DeviceDataFamily()))
      SetPartTableLoadFailed();
  });
}

// --- SKETCHER.INI ------------------------------------------------------------

std::string FamilyFromLines(const std::vector<std::string>& lines) {
  std::string family;
  bool kmods = false;
  for (const std::string& line : lines) {
    if (IsComment(line))
      continue;
    if (family.empty()) {
      // The library directory is written with the native separator; a file
      // from a DOS installation has backslashes.
      if (line.find("\\q") == std::string::npos &&
          line.find("\\Q") == std::string::npos &&
          line.find("/q") == std::string::npos &&
          line.find("/Q") == std::string::npos)
        continue;
      const std::size_t open = line.find('(');
      const std::size_t close = line.find(')');
      if (open == std::string::npos || close == std::string::npos ||
          close < open + 2)
        continue;
      const std::string name = line.substr(open + 1, close - open - 1);
      if (ContainsNoCase(kFamilyListText, name))
        family = name;
    } else if (!kmods && ContainsNoCase(line, "(kmods)")) {
      kmods = true;
    }
  }
  if (family == "qf1200" && kmods)
    family = "qf1200a";
  return UpperCase(family);
}

bool FamilyFromSketcherLines(const std::string& projectDirectory) {
  const std::string path =
      ResolvePath(JoinPath(projectDirectory, "SKETCHER.INI"));
  std::vector<std::string> lines;
  if (!ReadSketcherLines(path, lines))
    return false;
  const std::string family = FamilyFromLines(lines);
  if (family.empty())
    return false;
  ProjectStatus(STATUS_FAMILY, family);
  return true;
}

std::vector<std::string>
VendorLibraryLines(const std::string& family, const std::string& kdevLibrary,
                   const std::string& kdevepldLibrary) {
  const std::string name = UpperCase(RTrim(family));
  const bool epld = name == "QF1810";
  const bool withModules =
      name == "QF1200A" || name == "QF1400" || name == "QF1520";
  const bool plain = name == "QF1100" || name == "QF1200" || name == "QF1700";
  const std::string& directory = epld ? kdevepldLibrary : kdevLibrary;
  if (!(epld || withModules || plain) || directory.empty())
    return {};
  const std::string libraryFamily = name == "QF1200A" ? "QF1200" : name;
  std::vector<std::string> lines{
      LibraryLine(directory, libraryFamily, libraryFamily)};
  if (withModules)
    lines.push_back(LibraryLine(directory, "KMODS", "kmods"));
  lines.push_back(LibraryLine(directory, "BUILTIN", "BUILTIN"));
  if (!epld)
    lines.push_back(LibraryLine(directory, "VPRIMS", "VPRIMS"));
  return lines;
}

bool WriteFamilyLibraries(const std::string& projectDirectory,
                          const std::string& family) {
  if (RTrim(family).empty())
    return false;
  // Lines naming no existing library directory would be worse than none.
  const std::vector<std::string> libraries = VendorLibraryLines(
      family, KdevLibraryDirectory(), KdevepldLibraryDirectory());
  if (libraries.empty())
    return false;

  const std::string path =
      ResolvePath(JoinPath(projectDirectory, "SKETCHER.INI"));
  std::vector<std::string> lines;
  if (!ReadSketcherLines(path, lines))
    return false;
  std::string text;
  for (const std::string& line : lines) {
    text.append(line).append(CRLF());
    if (EndsPreservedHead(line))
      break;
  }
  for (const std::string& line : libraries)
    text.append(line).append(CRLF());

  RewriteFile(path, text);
  return !CheckDosError("Creating prior to writing array data: " + path);
}

} // namespace kelt
