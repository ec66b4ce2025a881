// What the stand-ins read: each console tool opens the inputs the real tool
// would read and reads them to their end, so that a run observed from the
// outside shows the files it depends on. Contents are only checksummed or
// parsed a little; nothing read changes what a tool writes or prints.
//
// Names from KELT's command lines and option files are found in any case,
// as on the DOS file system. A missing input is passed over where the real
// tool's run would still get through (the tests' small projects lack most
// of them); one that is there but cannot be read fails the run with
// "cannot read <path>".
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace kelt::standin {

// The path with each existing component in its on-disk spelling.
std::filesystem::path AnyCase(const std::filesystem::path& path);

class InputFiles {
public:
  // Reads the file (found in any case) to its end when it exists; its bytes,
  // empty when it is missing or unreadable.
  std::string IfPresent(const std::filesystem::path& path);
  // The same for a file that must be there: missing, it fails the run.
  std::string Required(const std::filesystem::path& path);
  // Exactly this path, no case lookup: looked up, then read when it is
  // there (LOOK_FOR), or required (READ).
  void LookFor(const std::filesystem::path& path);
  void Read(const std::filesystem::path& path);

  // The design's sheets in the project's SCH directory (<STEM>.<n>, in any
  // case), each with the sub-sheets it names on "subsheet <file>" lines:
  // relative to SCH, else to the vendor's unified libraries ($KDEV/unified),
  // or absolute. A design without sheets reads none; a sub-sheet that is
  // found nowhere fails the run.
  void Sheets(const std::string& stem);
  // An option file (found in any case) and each file named by one of its
  // "include=<file>" lines that exists. Returns the option file's text.
  std::string OptionFile(const std::filesystem::path& path);

  bool Failed() const { return !m_failure.empty(); }
  // "cannot read <path>" for the first input that failed.
  const std::string& Failure() const { return m_failure; }

private:
  std::string ReadOrFail(const std::filesystem::path& path);
  void Sheet(const std::filesystem::path& path);
  void Fail(const std::string& path);

  std::string m_failure;
  std::set<std::filesystem::path> m_sheetsRead;
};

// The design part of a name: up to, not including, its first dot.
std::string StemOf(const std::string& name);

// Reports the inputs' failure on standard error ("<tool>: cannot read
// <path>") and gives the failed run's exit code, 1.
int ReportUnreadable(const std::string& tool, const InputFiles& inputs);

// The names of a colon-separated list, empty parts left out.
std::vector<std::string> PathList(const std::string& text);

} // namespace kelt::standin
