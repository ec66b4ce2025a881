// Writing the access list so that a reader sees the old file or the whole
// new one, never a part.
#pragma once

#include <string>

namespace kelt::observe {

// Writes `text` to a temporary file beside `path` and renames it over
// `path`. Empty on success, else what failed.
std::string WriteAtomically(const std::string& path, const std::string& text);

} // namespace kelt::observe
