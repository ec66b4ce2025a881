// Shared reporting routines: the check after every file-layer call, the DOS
// error texts, the assertion and feature boxes, the message line, waiting,
// directory changes and the small text helpers every dialog uses.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kelt {

// Shows the DOS error box for the file layer's last error, unless the
// context is empty; true when there was an error.
bool CheckDosError(std::string_view context);

// The check texts of the steps of a whole-file read (ReadFileBytes).
struct ReadCheckTexts {
  std::string opening;
  std::string reading;
};
// The check texts of the steps of a whole-file rewrite (RewriteFile). The
// writing text is made from the number of the line whose write failed
// (1 for the first).
struct RewriteCheckTexts {
  std::string creating;
  std::function<std::string(long long line)> writing;
  std::string closing;
};
// CheckDosError with the text of the step at which the last ReadFileBytes
// or RewriteFile (of bytes) failed.
bool CheckReadError(const ReadCheckTexts& texts);
bool CheckRewriteError(const RewriteCheckTexts& texts, std::string_view bytes);
std::string DosErrorText(int number);
// A number as shown in messages: one leading blank for zero and positive
// values, a minus sign otherwise.
std::string FormatNumber(long long number);

void Assert(bool condition, std::string_view message, std::string_view module);
void FeatureStatus(std::string_view feature);

void ShowMessage(const std::string& text);
std::string SwapMessage(const std::string& text);

// Waits while window events keep running.
void WaitSeconds(int hours, int minutes, int seconds);

bool ChangeDir(const std::string& path);
// True when the path can be made the current directory; the current
// directory is the same afterwards.
bool DirExists(const std::string& path);

std::string CRLF();
int ToUpperCode(int code);

} // namespace kelt
