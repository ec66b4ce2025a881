// The console helpers of the command-line front end.
#include "Console.h"

#include <QTimer>

#include <cerrno>
#include <utility>

namespace kelt::cli {

namespace {

// The streams whose reader has gone: written no more.
bool g_outClosed = false;
bool g_errClosed = false;
std::function<void()> g_outputGone;

// Windows-ANSI characters 0x80 to 0x9F; 0 where the code page has none.
constexpr char16_t kAnsi80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendEscaped(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

// The length of a valid UTF-8 sequence starting at i (no overlong forms,
// no surrogates, nothing above U+10FFFF), 0 when there is none.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) {
    return static_cast<unsigned char>(s[k]);
  };
  const unsigned char lead = byte(i);
  std::size_t n = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (i + n > s.size() || byte(i + 1) < low || byte(i + 1) > high)
    return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
      return 0;
  return n;
}

} // namespace

std::string TerminalText(std::string_view bytes, bool keepLineBreaks) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n' && keepLineBreaks) {
      out += '\n';
      ++i;
    } else if (c == '\r' && keepLineBreaks && i + 1 < bytes.size() &&
               bytes[i + 1] == '\n') {
      ++i; // a CR LF line end is a line break
    } else if (c == '\t') {
      out += '\t';
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      AppendEscaped(out, c);
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (const std::size_t n = Utf8Length(bytes, i); n > 0) {
      out.append(bytes.substr(i, n));
      i += n;
    } else if (c >= 0xA0) {
      AppendUtf8(out, c);
      ++i;
    } else if (const char16_t mapped = kAnsi80[c - 0x80]; mapped != 0) {
      AppendUtf8(out, mapped);
      ++i;
    } else {
      AppendEscaped(out, c);
      ++i;
    }
  }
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
