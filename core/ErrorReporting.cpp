// Shared reporting routines and small helpers; every box goes through the
// user port, every file-system call through the file layer.
#include "ErrorReporting.h"

#include "FileLayer.h"
#include "UserPort.h"

#include <QChar>

#include <algorithm>
#include <chrono>
#include <map>

namespace kelt {

// Turns the file layer's stored error state into message boxes, and adds small helpers for
// messages, waiting, directories and text. The two whole-file checks choose a text by the step at
// which the last call stopped and pass it to CheckDosError, which words the box with DosErrorText
// and FormatNumber. That state is shared and replaced by later file calls, so a check belongs
// straight after the call it is about. An empty context drops only the box: the result still
// reports the error.
bool CheckDosError(std::string_view context) {
  if (!DosError()) {
    return false;
  }
  if (!context.empty()) {
    const int number = WhichError();
    // Error 53 with the context "Opening list" reads "DOS Error #  53 occurred: File not found,
    // Opening list"; the second blank comes from FormatNumber.
    ShowBox("DOS Error # " + FormatNumber(number) + " occurred: " +
                DosErrorText(number) + ", " + std::string(context),
            Icon::Exclamation);
  }
  return true;
}

bool CheckReadError(const ReadCheckTexts& texts) {
  if (!DosError()) {
    return false;
  }
  return CheckDosError(FailedFileStep() == FileStep::Read ? texts.reading
                                                          : texts.opening);
}

bool CheckRewriteError(const RewriteCheckTexts& texts, std::string_view bytes) {
  if (!DosError()) {
    return false;
  }
  switch (FailedFileStep()) {
  case FileStep::Write: {
    // The line being written: one more than the line ends already out.
    const std::string_view done =
        bytes.substr(0, std::min(FailedWriteOffset(), bytes.size()));
    const auto line = std::count(done.begin(), done.end(), '\n') + 1;
    // Calling an empty std::function throws, so without a writing text the creating text is used.
    return CheckDosError(texts.writing ? texts.writing(line) : texts.creating);
  }
  case FileStep::Close:
    return CheckDosError(texts.closing);
  // Create covers what fails before the first write: a directory or read-only target, the
  // temporary file and its mode.
  default:
    return CheckDosError(texts.creating);
  }
}

std::string DosErrorText(int number) {
  static const std::map<int, const char*> texts = {
      {7, "Out of memory"},
      {14, "Out of string space"},
      {25, "Deveice fault"},
      {27, "Out of paper"},
      {52, "Invalid file handle"},
      {53, "File not found"},
      {57, "Device I/O error"},
      {58, "File/Path already exists"},
      {61, "Disk is full"},
      {62, "Input past end of file"},
      {64, "Bad file name"},
      {67, "Directory is full"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {72, "Disk media error"},
      {73, "Advanced feature not available"},
      {74, "Rename across disks"},
      {75, "Access denied"},
      {76, "Path not found"},
      {77, "Invalid drive spec"},
      {78, "Too many handles"},
      {79, "Bad FAT image"},
      {80, "Invalid time data"},
      {81, "Invalid date data"},
      {82, "Invalid parameter"},
      {83, "Buffer too small"},
      {84, "Current directory has been renamed"},
      {85, "Lock conflict"},
      {86, "Sharing conflict"},
      {87, "Read-only conflict"},
      {100, "Insufficient number of elements"},
      {127, "Undefined error"},
  };
  const auto it = texts.find(number);
  if (it != texts.end()) {
    return it->second;
  }
  return "Description for Error # " + FormatNumber(number) + " not available";
}

std::string FormatNumber(long long number) {
  return number < 0 ? std::to_string(number) : " " + std::to_string(number);
}

void Assert(bool condition, std::string_view message, std::string_view module) {
  if (condition) {
    return;
  }
  ShowBox("Module: " + std::string(module) + " " + std::string(message),
          Icon::Exclamation, Buttons::Ok, "Alcove Assert");
}

void FeatureStatus(std::string_view feature) {
  User().Beep();
  ShowBox(std::string(feature) + " is not available in this release.",
          Icon::Exclamation, Buttons::Ok, "Feature Status");
}

void ShowMessage(const std::string& text) {
  User().SetMessageLine(text);
  User().ProcessEvents();
}

std::string SwapMessage(const std::string& text) {
  // Must be read before ShowMessage replaces it; the caller can pass it back later to restore the
  // line.
  std::string previous = User().MessageLine();
  ShowMessage(text);
  return previous;
}

void WaitSeconds(int hours, int minutes, int seconds) {
  const auto duration = std::chrono::hours(hours) +
                        std::chrono::minutes(minutes) +
                        std::chrono::seconds(seconds);
  // The parts are summed before the test, so 1 minute and -30 seconds wait 30000 ms; a sum of zero
  // or less returns at once.
  if (duration.count() > 0) {
    User().WaitFor(
        std::chrono::duration_cast<std::chrono::milliseconds>(duration));
  }
}

bool ChangeDir(const std::string& path) {
  // There are no drive letters here: the directory change is all there is.
  CDir(path);
  return !DosError();
}

bool DirExists(const std::string& path) {
  const int drive = GetDrive();
  const std::string previous = GetDir(drive);
  const bool exists = ChangeDir(path);
  // Empty means the current directory could not be read, so there is nothing to go back to.
  if (!previous.empty()) {
    CDir(previous);
  }
  // A failed probe is an answer here, not an error, so the caller's next check must not find it.
  ClearDosError();
  return exists;
}

std::string CRLF() {
  return "\r\n";
}

int ToUpperCode(int code) {
  if (code >= 'a' && code <= 'z') {
    return code - ('a' - 'A');
  }
  // Other ASCII codes, negative ones and those above 0xFFFF come back unchanged; the rest follow
  // Qt's Unicode mapping, so 0xE4 becomes 0xC4.
  if (code < 128 || code > 0xFFFF) {
    return code;
  }
  return static_cast<int>(QChar::toUpper(static_cast<char32_t>(code)));
}

} // namespace kelt
