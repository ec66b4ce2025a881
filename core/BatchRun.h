// Running the DOS-style simulation tools: the batch file exebat.bat that runs
// one command line with its output redirected into a log, the judgement of a
// tool log, and showing a log in Notepad.
#pragma once

#include "core/Command.h"
#include "core/LauncherPort.h"
#include "core/ToolResult.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelt {

inline constexpr const char* kBatchFileName = "exebat.bat";
inline constexpr const char* kPldErrorFileName = "plderfil.err";

// A tool command line whose standard output may go into a file, as in
// "snl cpu.1 > snl.log". The redirection target is kept apart from the
// arguments so that it stays an operator in the batch file while every
// argument stays one quoted word.
struct BatchCommand {
  Command command;
  std::string redirectTo; // empty: no redirection
  bool errorsToo = false; // standard error goes into the file as well

  // The command line as the user and the journal see it.
  std::string Text() const;
};

// The tool command with its output redirected into the file.
BatchCommand Redirected(Command command, std::string target);

// One word quoted for /bin/sh: nothing inside can expand or split.
std::string ShellQuote(std::string_view word);

// The text of a batch file for the command: an interpreter line that runs
// the program with each argument quoted, then the redirection. The program
// is named by the file the launcher finds for it (any case, with or without
// ".exe", as a direct start finds it; the interpreter would look the name
// up as spelled only), or as written when there is none, so that the
// interpreter reports it missing.
std::string BatchScriptText(const BatchCommand& command);

// Writes exebat.bat in the current directory. Returns 0, or the DOS error
// number when the file could not be written (then no exebat.bat is left).
int runbat(const BatchCommand& command);

// Runs the command through exebat.bat with the window style, waits for its
// end, then deletes exebat.bat and, when given and present, the extra file.
// Returns what became of the run, under the tool's line (the interpreter
// ends with the tool's status; a tool it cannot find ends it with 127), or
// std::nullopt when exebat.bat could not be written (the DOS error box has
// been shown and nothing ran).
[[nodiscard]] std::optional<ToolResult>
RunThroughBatch(const BatchCommand& command, WindowStyle style,
                const std::string& extraFile = {});
// The same through a batch file of another name (a path), for a run that
// itself runs tools through exebat.bat in the same directory.
[[nodiscard]] std::optional<ToolResult>
RunThroughBatchFile(const std::string& batchFile, const BatchCommand& command,
                    WindowStyle style);

// True unless the text holds "0 error(s)" whose preceding character (on the
// same line) is not a digit.
bool LogTextHasErrors(std::string_view text);

// Log files are read in blocks of this size.
inline constexpr std::size_t kLogBlockSize = std::size_t{4} << 20;

// The same judgement for a file, read to its end in blocks; shows the
// hourglass. std::nullopt when the file cannot be opened or read (the file
// layer's error state tells why).
std::optional<bool> LogHasErrors(const std::string& path);

// Shows the file in Notepad, waits until Notepad ends, brings the main window
// back and restores the normal pointer.
void ShowLogInNotepad(const std::string& path);

} // namespace kelt
