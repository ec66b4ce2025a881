// The batch runner, the log judgement and the Notepad view of a log.
#include "BatchRun.h"

#include "core/RunObserver.h"
#include "core/ToolWatch.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/Launcher.h"
#include "core/UserPort.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace kelt {
namespace {

constexpr std::string_view kZeroErrors = "0 error(s)";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// True when the text holds the summary starting at or after `from` with no
// digit before it. `before` is the byte preceding the text, -1 at the start
// of the file. The scan looks for the summary's "(" with memchr, the rarest
// of its characters in a log, and compares around it: as fast as the
// machine reads memory.
bool ReportsZeroErrors(std::string_view text, std::size_t from, int before) {
  constexpr std::size_t kParen = kZeroErrors.find('(');
  const std::size_t size = text.size();
  std::size_t at = from + kParen;
  while (at < size) {
    const void* hit = std::memchr(text.data() + at, '(', size - at);
    if (!hit) {
      return false;
    }
    at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    const std::size_t start = at - kParen;
    if (start + kZeroErrors.size() <= size &&
        text.compare(start, kZeroErrors.size(), kZeroErrors) == 0) {
      const int previous =
          start == 0 ? before : static_cast<unsigned char>(text[start - 1]);
      if (previous < 0 || !IsDigit(static_cast<char>(previous))) {
        return true;
      }
    }
    ++at;
  }
  return false;
}

} // namespace

std::string BatchCommand::Text() const {
  std::string text = command.Text();
  if (!redirectTo.empty()) {
    text += " > " + redirectTo;
    if (errorsToo) {
      text += " 2>&1";
    }
  }
  return text;
}

BatchCommand Redirected(Command command, std::string target) {
  return BatchCommand{std::move(command), std::move(target), false};
}

std::string ShellQuote(std::string_view word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

std::string BatchScriptText(const BatchCommand& command) {
  // A script for /bin/sh: its lines end in LF, since a CR would become part
  // of the last word (the log's name) of the command line.
  const std::string program = command.command.Program();
  const std::string file = Launcher().FindProgram(program);
  std::string line = ShellQuote(file.empty() ? program : file);
  for (const std::string& argument : command.command.Arguments()) {
    line += ' ';
    line += ShellQuote(argument);
  }
  if (!command.redirectTo.empty()) {
    line += " > " + ShellQuote(command.redirectTo);
    if (command.errorsToo) {
      line += " 2>&1";
    }
  }
  return "#!/bin/sh\n" + line + "\n";
}

namespace {

// Writes the batch file and makes it a program; 0 or the DOS error number.
int WriteBatch(const std::string& file, const BatchCommand& command) {
  RewriteFile(file, BatchScriptText(command));
  if (DosError()) {
    return WhichError();
  }
  // The launcher runs the batch file as a program.
  std::error_code ignored;
  std::filesystem::permissions(ResolvePath(file),
                               std::filesystem::perms::owner_exec |
                                   std::filesystem::perms::group_exec |
                                   std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add, ignored);
  return 0;
}

std::optional<ToolResult> RunBatch(const std::string& file,
                                   const BatchCommand& command,
                                   WindowStyle style,
                                   const std::string& extraFile) {
  const int written = WriteBatch(file, command);
  if (written != 0) {
    SetDosError(written);
    CheckDosError("RunThroughBatch: Creating " + file);
    return std::nullopt;
  }
  if (!Exist(file)) {
    return std::nullopt;
  }
  // Named with its directory: programs without one are looked up on PATH,
  // while the batch file lives in the current directory. The run is
  // reported under the tool's line, not the batch file's name.
  // Whoever follows tool output follows the tool's log.
  ToolResult result = ShellAndWait(
      {.command = Command().Arg(
           file.find('/') == std::string::npos ? JoinPath(".", file) : file),
       .style = style,
       .toolLine = command.Text(),
       .outputFile = command.redirectTo,
       .observe = true});
  KillFile(file);
  CheckDosError("RunThroughBatch: Deleting " + file);
  if (!extraFile.empty() && Exist(extraFile)) {
    KillFile(extraFile);
    CheckDosError("RunThroughBatch: Deleting " + extraFile);
  }
  return result;
}

} // namespace

int runbat(const BatchCommand& command) {
  return WriteBatch(kBatchFileName, command);
}

std::optional<ToolResult> RunThroughBatch(const BatchCommand& command,
                                          WindowStyle style,
                                          const std::string& extraFile) {
  return RunBatch(kBatchFileName, command, style, extraFile);
}

std::optional<ToolResult> RunThroughBatchFile(const std::string& batchFile,
                                              const BatchCommand& command,
                                              WindowStyle style) {
  return RunBatch(batchFile, command, style, {});
}

bool LogTextHasErrors(std::string_view text) {
  return !ReportsZeroErrors(text, 0, -1);
}

std::optional<bool> LogHasErrors(const std::string& path) {
  User().SetBusy(true);
  const int number = FreeFile();
  FOpens(path, number);
  if (DosError()) {
    return std::nullopt;
  }
  bool hasErrors = true;
  // The last bytes of the previous block: a summary split between two
  // blocks is searched in the tail joined with the next block's start.
  std::string tail;
  while (true) {
    const std::string block = FGet(number, kLogBlockSize);
    if (DosError()) {
      FClose(number);
      SetDosError(DOSERR_IO);
      return std::nullopt;
    }
    if (block.empty()) {
      break;
    }
    // Every line is read to the end, even after a summary has been found.
    if (hasErrors) {
      if (!tail.empty()) {
        // A match at index 0 lies wholly in the previous block, judged there.
        const std::string seam = tail + block.substr(0, kZeroErrors.size() - 1);
        hasErrors = !ReportsZeroErrors(seam, 1, -1);
      }
      const int before =
          tail.empty() ? -1 : static_cast<unsigned char>(tail.back());
      if (hasErrors && ReportsZeroErrors(block, 0, before)) {
        hasErrors = false;
      }
      const std::size_t keep = std::min(block.size(), kZeroErrors.size());
      tail.assign(block, block.size() - keep, keep);
    }
  }
  FClose(number);
  ClearDosError();
  return hasErrors;
}

void ShowLogInNotepad(const std::string& path) {
  // Shown, not judged.
  (void)ToolLaunch({.command = Command("notepad ").Arg(path),
                    .raiseMain = true,
                    .viewer = true});
  User().SetBusy(false);
}

} // namespace kelt
