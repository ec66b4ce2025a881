// Conversion between the byte texts of the logic (file contents, names,
// messages) and what Qt shows. Valid UTF-8 is shown as such; any other
// bytes are taken as Windows-ANSI (Latin-1 for the printable range).
#pragma once

#include <QString>

#include <string>

namespace kelt {

QString ToDisplay(const std::string& bytes);
std::string FromDisplay(const QString& text);

} // namespace kelt
