// The console helpers of the command-line front end.
#include "Console.h"

#include "core/AnsiText.h"

#include <QTimer>

#include <cerrno>
#include <utility>

namespace kelt::cli {

namespace {

// The streams whose reader has gone: written no more.
bool g_outClosed = false;
bool g_errClosed = false;
std::function<void()> g_outputGone;

void AppendEscaped(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

} // namespace

std::string TerminalText(std::string_view bytes, bool keepLineBreaks) {
  std::string out;
  out.reserve(bytes.size());
  ForEachCharacter(bytes, [&](const TextCharacter& c) {
    if (c.code == '\n' && keepLineBreaks) {
      out += '\n';
    } else if (c.code == '\r' && keepLineBreaks &&
               c.bytes.data() + 1 < bytes.data() + bytes.size() &&
               c.bytes.data()[1] == '\n') {
      // a CR LF line end is a line break
    } else if (c.code == '\t') {
      out += '\t';
    } else if (c.code < 0x20 || c.code == 0x7F || !c.defined) {
      AppendEscaped(out, static_cast<unsigned char>(c.bytes[0]));
    } else if (c.utf8) {
      out.append(c.bytes);
    } else {
      AppendUtf8(out, c.code);
    }
  });
  return out;
}

std::string ConsoleLines(const std::string& text) {
  const std::string shown = TerminalText(text, true);
  std::string out = "kelt: ";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const char c = shown[i];
    out += c;
    if (c == '\n' && i + 1 < shown.size())
      out += "kelt: ";
  }
  if (out.back() != '\n')
    out += '\n';
  return out;
}

void Say(const std::string& text) {
  ConsoleWrite(stderr, "kelt: " + TerminalText(text, false) + "\n");
}

void SayLines(const std::string& text) {
  ConsoleWrite(stderr, ConsoleLines(text));
}

void ConsoleWrite(std::FILE* stream, std::string_view bytes) {
  bool* closed = stream == stdout   ? &g_outClosed
                 : stream == stderr ? &g_errClosed
                                    : nullptr;
  if (closed != nullptr && *closed)
    return;
  errno = 0;
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
      std::fflush(stream) == 0;
  if (written || errno != EPIPE)
    return;
  // Nobody reads any more (a pager quit, a pipe closed): what is left of
  // the output is dropped and the run stops as on Ctrl-C. The stop runs
  // from the event loop, not inside whoever was writing.
  std::clearerr(stream);
  if (closed != nullptr)
    *closed = true;
  QTimer::singleShot(0, [] {
    if (g_outputGone)
      g_outputGone();
  });
}

void OnOutputGone(std::function<void()> action) {
  g_outputGone = std::move(action);
}

} // namespace kelt::cli
