// Path names as the observer records them: absolute, with "." and ".."
// and repeated slashes taken out by their text alone, so a link in the
// name is kept as it was written.
#pragma once

#include <string>
#include <string_view>

namespace kelt::observe {

// `path` made absolute against `base` (itself absolute) unless it already
// is, then normalised: "/p/./a//b/../c" is "/p/a/c", ".." at the root stays
// at the root.
std::string Normalised(std::string_view base, std::string_view path);
// The same into `out`, whose buffer is reused.
void Normalise(std::string& out, std::string_view base, std::string_view path);

// The last name of a path: "snl" for "/suite/bin/snl".
std::string_view BaseName(std::string_view path);

} // namespace kelt::observe
