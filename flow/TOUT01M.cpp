// Lines, counts and new warnings of the Tool Output window.
#include "TOUT01M.h"
#include "core/TextLines.h"

#include "FlowMonitor.h"
#include "record/TimeText.h"

#include "core/FileLayer.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace kelt::flow {

// Turns the raw bytes of a tool's output into counted, classified lines and judges the run by
// them. Begin resets the model, Append splits chunks at line feeds and carries an unfinished line
// over to the next call, and End takes that rest and stores the result. Each line of a run passes
// through TakeLine, which feeds the counters, the warning list and a ring that TakeNewLines
// empties. The free functions cut long lines and keep and compare the warnings of good runs.
std::string CutLine(std::string_view kept, std::uint64_t length) {
  if (length <= kMaxLineBytes && kept.size() <= kMaxLineBytes)
    return std::string(kept);
  std::size_t end = std::min(kept.size(), kMaxLineBytes);
  // Not inside a character: back over continuation bytes to the lead byte
  // of a sequence the cut would split.
  if (end < kept.size()) {
    // With a three-byte character at offsets 4094 to 4096, `back` starts at 4096 and stops on the
    // lead byte at 4094, so the cut falls there. UTF-8 has at most three continuation bytes, hence
    // the limit.
    std::size_t back = end;
    while (back > 0 && end - back < 3 &&
           (static_cast<unsigned char>(kept[back]) & 0xC0) == 0x80)
      --back;
    if (back < end && (static_cast<unsigned char>(kept[back]) & 0xC0) == 0xC0)
      end = back;
  }
  return std::string(kept.substr(0, end)) +
         " [line cut: " + std::to_string(length) + " bytes]";
}

// The whole-object reset also drops queued lines not yet taken and an unfinished line. `command`
// must not refer to this model's own Command(), which the reset empties before it is read.
void ToolOutputModel::Begin(const std::string& command, bool hasOutput,
                            std::chrono::system_clock::time_point started) {
  *this = ToolOutputModel();
  m_command = command;
  m_hasOutput = hasOutput;
  m_running = true;
  m_started = started;
}

void ToolOutputModel::Append(std::string_view bytes) {
  // Of a line only its first kMaxLineBytes bytes (and one more, to show it
  // was longer) are kept, however long it grows.
  constexpr std::size_t kKeep = kMaxLineBytes + 1;
  while (!bytes.empty()) {
    const void* end = std::memchr(bytes.data(), '\n', bytes.size());
    const std::size_t length =
        end == nullptr ? bytes.size()
                       : static_cast<std::size_t>(
                             static_cast<const char*>(end) - bytes.data());
    const std::string_view piece = bytes.substr(0, length);
    // A line that lies whole in one chunk is not copied here; it goes to TakeLine straight from
    // `bytes`. Only a line spanning chunks is gathered in m_partial.
    if (m_partial.size() < kKeep && (m_partialLength > 0 || end == nullptr))
      m_partial.append(piece.substr(0, kKeep - m_partial.size()));
    // Recorded even when m_partial is full, and left alone by an empty piece: if one chunk ends in
    // CR and the next begins with LF, the CR is still known.
    if (!piece.empty())
      m_partialBack = piece.back();
    if (end == nullptr) {
      m_partialLength += length;
      return;
    }
    if (m_partialLength == 0) {
      TakeLine(piece, length, !piece.empty() && piece.back() == '\r');
    } else {
      TakeLine(m_partial, m_partialLength + length, m_partialBack == '\r');
      m_partial.clear();
      m_partialLength = 0;
    }
    bytes.remove_prefix(length + 1);
  }
}

void ToolOutputModel::TakeLine(std::string_view whole, std::uint64_t length,
                               bool carriageReturn) {
  if (carriageReturn) {
    // The carriage return is in `whole` only if the line was kept entire. Of a 5000-byte line
    // gathered in pieces `whole` holds 4097 bytes, so just the length drops, to 4999.
    if (whole.size() == length)
      whole.remove_suffix(1);
    --length;
  }
  const std::string cut =
      length > kMaxLineBytes ? CutLine(whole, length) : std::string();
  const std::string_view line = length > kMaxLineBytes ? cut : whole;
  ++m_lines;
  const LineKind kind = ClassifyLine(line);
  m_counts.Take(kind);
  if (kind.warningLine && !kind.summary && m_warnings.size() < kMaxWarningLines)
    m_warnings.push_back({m_lines, std::string(line)});
  // The queue is a ring of reused strings: a fast tool overwrites the
  // oldest lines without an allocation per line.
  if (m_ring.size() < kShownLines)
    m_ring.resize(kShownLines);
  if (m_pendingCount < kShownLines) {
    m_ring[(m_pendingStart + m_pendingCount++) % kShownLines].assign(line);
  } else {
    m_ring[m_pendingStart].assign(line);
    m_pendingStart = (m_pendingStart + 1) % kShownLines;
    m_skipped = true;
  }
}

void ToolOutputModel::End(const ToolResult& end,
                          std::chrono::system_clock::time_point ended) {
  // Output that ended in a line feed leaves no partial length, so no empty last line is counted.
  if (m_partialLength > 0) {
    const std::string last = std::move(m_partial);
    TakeLine(last, m_partialLength, m_partialBack == '\r');
    m_partial.clear();
    m_partialLength = 0;
  }
  m_running = false;
  m_end = end;
  m_ended = ended;
}

// Copies the lines out rather than moving them, so that the ring's strings keep their buffers for
// reuse. The queue and the skipped mark are cleared, so a line is handed out once.
std::vector<std::string> ToolOutputModel::TakeNewLines(bool& skipped) {
  skipped = m_skipped;
  m_skipped = false;
  std::vector<std::string> lines;
  lines.reserve(m_pendingCount);
  for (std::size_t i = 0; i < m_pendingCount; ++i)
    lines.push_back(m_ring[(m_pendingStart + i) % kShownLines]);
  m_pendingStart = 0;
  m_pendingCount = 0;
  return lines;
}

int ToolOutputModel::Errors() const {
  return m_counts.Errors();
}

int ToolOutputModel::Warnings() const {
  return m_counts.Warnings();
}

std::string ToolOutputModel::CountsText() const {
  auto count = [this](const char* what, int shown, int lines) {
    std::string text = std::string(what) + ": " + std::to_string(shown);
    if (m_counts.SummarySeen() && lines != shown)
      text += " (summary; " + std::to_string(lines) + " " +
              (what[0] == 'E' ? "error" : "warning") + " line" +
              (lines == 1 ? ")" : "s)");
    return text;
  };
  return count("Errors", Errors(), m_counts.ErrorLines()) + "  " +
         count("Warnings", Warnings(), m_counts.WarningLines());
}

std::string NewWarningsText(std::size_t fresh, int warningLines) {
  std::string text =
      "New warnings since the last good run: " + std::to_string(fresh);
  if (warningLines > static_cast<int>(kMaxWarningLines))
    text += " (among the first " + std::to_string(kMaxWarningLines) + " of " +
            std::to_string(warningLines) + " warning lines)";
  return text;
}

bool ToolOutputModel::Good() const {
  return !m_running && m_end.ending == ToolResult::Ending::Exited &&
         m_end.exitStatus == 0 && Errors() == 0;
}

std::string ToolOutputModel::StatusText() const {
  if (m_command.empty())
    return "No tool has run yet.";
  std::string text = m_command + ": started " + LocalTimeText(m_started);
  if (m_running)
    return text + ", running";
  text += ", ended " + LocalTimeText(m_ended);
  switch (m_end.ending) {
  case ToolResult::Ending::Stopped:
    return text + ", stopped";
  case ToolResult::Ending::Abandoned:
    return text + ", stopped as KELT ended";
  case ToolResult::Ending::Signalled:
    return text + ", signal " + std::to_string(m_end.signal);
  case ToolResult::Ending::Exited:
    return text + ", exit status " + std::to_string(m_end.exitStatus);
  default:
    return text;
  }
}

std::vector<WarningLine> NewWarnings(const std::vector<WarningLine>& now,
                                     const std::vector<std::string>& lastGood) {
  const std::set<std::string> known(lastGood.begin(), lastGood.end());
  std::vector<WarningLine> fresh;
  for (const WarningLine& warning : now)
    if (known.count(warning.text) == 0)
      fresh.push_back(warning);
  return fresh;
}

std::string LastGoodWarningsPath(const std::string& logPath) {
  const std::size_t slash = logPath.find_last_of("/\\");
  const std::size_t dot = logPath.rfind('.');
  // The dot counts only in the file name: "runs.1/snl" has no extension and gives
  // "runs.1/snl.wrn".
  const bool hasExtension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? logPath.substr(0, dot) : logPath) + ".wrn";
}

std::vector<std::string> ReadLastGoodWarnings(const std::string& logPath) {
  const std::string path = LastGoodWarningsPath(logPath);
  if (!Exist(path)) {
    ClearDosError();
    return {};
  }
  const std::string text = ReadFileBytes(path);
  const bool unreadable = DosError();
  ClearDosError();
  if (unreadable)
    return {};
  // A text of n bytes has at most n + 1 lines, so this upper bound takes them all.
  return LinesOf(text, 1, static_cast<std::int64_t>(text.size()) + 1);
}

bool WriteLastGoodWarnings(const std::string& logPath,
                           const std::vector<WarningLine>& warnings) {
  std::string text;
  for (const WarningLine& warning : warnings)
    text += warning.text + "\r\n";
  RewriteFile(LastGoodWarningsPath(logPath), text);
  // The error has to be read before ClearDosError wipes it.
  const bool ok = !DosError();
  ClearDosError();
  return ok;
}

std::vector<std::string> LinesOf(std::string_view text, std::int64_t first,
                                 std::int64_t last, bool cut) {
  std::vector<std::string> lines;
  std::int64_t number = 1;
  // A lone CR is the tool redrawing its line: it stays in the line.
  ForEachLine(text, LineRule{false, false}, [&](const TextLine& line) {
    if (number > last)
      return false;
    if (number >= first)
      lines.push_back(cut ? CutLine(line.text, line.text.size())
                          : std::string(line.text));
    ++number;
    return true;
  });
  return lines;
}

} // namespace kelt::flow
