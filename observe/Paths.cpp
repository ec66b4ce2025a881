// Lexical path normalisation for the observer.
#include "Paths.h"

#include <algorithm>

namespace kelt::observe {
namespace {

// Keeps `out` either empty, standing for the root, or a run of "/name" parts with no slash at the
// end.
void AppendNormalised(std::string& out, std::string_view path) {
  std::size_t i = 0;
  while (i < path.size()) {
    // Capping npos at the size keeps end + 1 from wrapping to 0 and starting over.
    const std::size_t end = std::min(path.find('/', i), path.size());
    const std::string_view name = path.substr(i, end - i);
    i = end + 1;
    if (name.empty() || name == ".")
      continue;
    if (name == "..") {
      // "/p/a" becomes "/p", and "/p" becomes empty; an already empty `out` stays so.
      const std::size_t slash = out.rfind('/');
      out.resize(slash == std::string::npos ? 0 : slash);
      continue;
    }
    const std::size_t at = out.size();
    out.resize(at + 1 + name.size());
    out[at] = '/';
    name.copy(out.data() + at + 1, name.size());
  }
}

} // namespace

std::string Normalised(std::string_view base, std::string_view path) {
  std::string out;
  Normalise(out, base, path);
  return out;
}

void Normalise(std::string& out, std::string_view base, std::string_view path) {
  out.clear();
  // The base goes in first, so a ".." in `path` can climb out of it; an empty path gives the base
  // itself.
  if (path.empty() || path.front() != '/')
    AppendNormalised(out, base);
  AppendNormalised(out, path);
  if (out.empty())
    out.push_back('/');
}

std::string_view BaseName(std::string_view path) {
  // "/suite/bin/" gives "bin", while "/" stays whole. The result points into the caller's text.
  while (path.size() > 1 && path.back() == '/')
    path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || path.size() == 1)
    return path;
  return path.substr(slash + 1);
}

} // namespace kelt::observe
