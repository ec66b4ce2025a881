// Conversion between the byte texts of the logic (file contents, names,
// messages) and what Qt shows or a key sender types. Files are bytes in
// Windows-ANSI or UTF-8, often both in one text (a report naming a UTF-8
// path and a Latin-1 design): every valid UTF-8 sequence is taken as such,
// every other byte as its Windows-ANSI character (Latin-1 for the printable
// range), so one odd byte never changes how the rest of the text reads.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace kelt {

// The characters of a byte text, as UTF-8.
std::string DisplayUtf8(std::string_view bytes);

QString ToDisplay(const std::string& bytes);

// The same for output that may be binary (a tool's log): every control
// character but tab and line feed is shown as "\xNN" per byte, so NUL,
// escape sequences and stray C1 bytes stay visible and harmless.
std::string DisplayUtf8Escaped(std::string_view bytes);
QString ToDisplayEscaped(std::string_view bytes);

// The bytes of a text typed or edited in a control.
std::string FromDisplay(const QString& text);
// The bytes of a control's text that was set from `shown`: while the control
// still shows those bytes' text, the bytes themselves, so a name read from
// disk goes back to disk and command lines byte for byte; an edited text is
// taken as typed.
std::string FromDisplay(const QString& text, const std::string& shown);

} // namespace kelt
