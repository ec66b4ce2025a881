// The stand-in tools' journal: one line per event, appended by every run of
// a stand-in and read by the tests (tests/support/StandinJournal.h).
//
//   <pid> TAB <event> TAB <tool> TAB <monotonic ns> [TAB <field>]... LF
//
// Events and their fields:
//   start  <working directory> <argument 1> <argument 2> ...
//   ready  (window tools: the window is shown and has the focus)
//   key    <one key in the keystroke notation: "a", "{ENTER}", "^c", "+{TAB}">
//   size   <width>x<height> (window tools: each size the window takes)
//   closed (window tools: the window is closing; written before it goes)
//   end    <exit code>
// Fields are escaped so that any byte survives: backslash as "\\", tab as
// "\t", line feed as "\n", carriage return as "\r". The time is
// CLOCK_MONOTONIC in nanoseconds, comparable between processes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelt::standin {

inline std::string EscapeField(std::string_view field) {
  std::string out;
  for (char c : field) {
    switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      out += c;
    }
  }
  return out;
}

// Splits one journal line (without its line feed) into unescaped fields.
inline std::vector<std::string> SplitRecord(std::string_view line) {
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      const char next = line[++i];
      fields.back() += next == 't'   ? '\t'
                       : next == 'n' ? '\n'
                       : next == 'r' ? '\r'
                                     : next;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

inline std::string JoinRecord(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) {
      line += '\t';
    }
    line += EscapeField(fields[i]);
  }
  return line + '\n';
}

// Environment of the stand-ins.
inline constexpr const char* kJournalVariable = "KELT_STANDIN_JOURNAL";

} // namespace kelt::standin
