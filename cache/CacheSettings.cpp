// The settings reader: each value parsed once, a bad one reported and
// replaced by its default.
#include "CacheSettings.h"

#include "core/Environment.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace kelt::cache {
namespace fs = std::filesystem;
namespace {

// Shortens the view from both ends and copies only what is left; text of nothing but spaces gives
// an empty string, which the reader treats as an absent key. The unsigned char matters: isspace is
// undefined for negative char values.
std::string Trimmed(std::string_view text) {
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && space(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && space(text.back()))
    text.remove_suffix(1);
  return std::string(text);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  return text;
}

// Only the scheme is looked at, in any case. Whatever does not match is taken for a directory by
// ReadCacheSettings.
bool IsUrl(const std::string& text) {
  const std::string lower = Lower(text);
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// A number with an optional fraction, all of `text`.
std::optional<double> Number(std::string_view text) {
  // A digit must come first, which refuses "-5", ".5", "inf" and "nan" before from_chars could
  // accept them.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0]))))
    return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // Anything left over refuses the value, so "10x" is no number, and neither is the "10 " that
  // Size leaves of "10 GB".
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

// Takes the suffix off from the end: "1.5GiB" becomes "1.5gib", "1.5gi", then "1.5g", where "g"
// gives the unit 1024^3 and 1.5 is left, 1610612736 bytes in all. "10G", "10GB" and "10GiB"
// therefore mean the same, and a bare number is bytes.
std::optional<std::int64_t> Size(const std::string& value) {
  std::string text = Lower(value);
  if (text.size() > 1 && text.back() == 'b')
    text.pop_back();
  if (text.size() > 1 && text.back() == 'i')
    text.pop_back();
  double unit = 1;
  if (!text.empty()) {
    const std::string_view units = "kmgt";
    if (const std::size_t at = units.find(text.back());
        at != std::string_view::npos) {
      // The place in "kmgt" gives the power: "k" at 0 is 1024, "g" at 2 is 1024^3.
      unit = std::pow(1024.0, static_cast<double>(at + 1));
      text.pop_back();
    }
  }
  const std::optional<double> n = Number(text);
  // The limit lies just under the largest int64 (about 9.22e18), so the rounding below cannot
  // overflow.
  if (!n || *n * unit > 9.0e18)
    return std::nullopt;
  return static_cast<std::int64_t>(std::llround(*n * unit));
}

std::optional<std::chrono::milliseconds> Duration(const std::string& value) {
  std::string text = Lower(value);
  double scale = 1000;
  // "ms" has to be tested before "s", since "500ms" ends with both. Without a suffix the number is
  // seconds: "2.5" gives 2500 ms.
  if (text.size() > 2 && text.substr(text.size() - 2) == "ms") {
    scale = 1;
    text.resize(text.size() - 2);
  } else if (text.size() > 1 && text.back() == 's') {
    text.pop_back();
  }
  const std::optional<double> n = Number(text);
  // At least a millisecond, at most five minutes.
  if (!n || *n * scale < 1 || *n * scale > 300000)
    return std::nullopt;
  return std::chrono::milliseconds(std::llround(*n * scale));
}

// A word that is neither yes nor no gives std::nullopt rather than false, so that the caller can
// report it.
std::optional<bool> Flag(const std::string& value) {
  const std::string text = Lower(value);
  if (text == "1" || text == "yes" || text == "true" || text == "on")
    return true;
  if (text == "0" || text == "no" || text == "false" || text == "off")
    return false;
  return std::nullopt;
}

// "~" and "~/x" go under the home directory, other relative paths under the base directory if
// there is one, and absolute paths stay. "~name" is not expanded and counts as relative. For "~"
// alone, min() keeps substr within the text and gives an empty rest.
std::string Resolved(const std::string& path, const CacheProfile& profile,
                     const CacheEnvironment& environment) {
  fs::path p(path);
  if (path == "~" || path.rfind("~/", 0) == 0)
    p = fs::path(environment.home) /
        path.substr(std::min<std::size_t>(2, path.size()));
  else if (p.is_relative() && !profile.baseDirectory.empty())
    p = fs::path(profile.baseDirectory) / p;
  // Works on the text alone: "a/../b" becomes "b" without a look at the disk, so symbolic links
  // are not followed.
  return p.lexically_normal().string();
}

} // namespace

// Settles the local store first and the shared one after it, each left unset when it is not to be
// used. A bad value never stops the reading: it adds a line to `problems`, and the field keeps the
// default its struct gives it.
CacheSettings ReadCacheSettings(const CacheProfile& profile,
                                const CacheEnvironment& environment) {
  CacheSettings settings;
  // KELT_CACHE=off: no store at all, not even the local one.
  if (Trimmed(environment.keltCache) == "off")
    return settings;
  const auto problem = [&settings](const std::string& key,
                                   const std::string& value,
                                   const std::string& instead) {
    settings.problems.push_back("[cache] " + key + "=" + value +
                                " cannot be used; " + instead);
  };

  // The local store.
  LocalStoreSettings local;
  // An empty value means the key is absent and keeps the default without a message. "0" is a valid
  // size, and the test of maxBytes below then leaves the local store off.
  if (const std::string size = Trimmed(profile.maxSize); !size.empty()) {
    if (const std::optional<std::int64_t> bytes = Size(size))
      local.maxBytes = *bytes;
    else
      problem("MaxSize", size, "the local cache keeps up to 10G");
  }
  // A relative XDG_CACHE_HOME is to be ignored.
  if (fs::path(environment.xdgCacheHome).is_absolute())
    local.directory = (fs::path(environment.xdgCacheHome) / "kelt").string();
  else if (!environment.home.empty())
    local.directory = (fs::path(environment.home) / ".cache" / "kelt").string();
  // Needs both a cap above zero and a directory.
  if (local.maxBytes > 0 && !local.directory.empty())
    settings.local = local;
  else if (local.directory.empty())
    settings.problems.push_back("neither XDG_CACHE_HOME nor HOME is set: "
                                "no local cache in this run");

  // The shared store: the environment over URL over Dir.
  std::string location = Trimmed(environment.keltCache);
  const std::string url = Trimmed(profile.url);
  const std::string dir = Trimmed(profile.dir);
  // URL and Dir are looked at only when KELT_CACHE names nothing, so having both is not reported
  // when the environment overrides them.
  if (location.empty()) {
    location = url.empty() ? dir : url;
    if (!url.empty() && !dir.empty())
      settings.problems.push_back("[cache] has both URL and Dir; URL=" + url +
                                  " is used");
  }
  // Without a shared store, Writable, Timeout and TokenFile are not parsed, and bad values in them
  // go unreported.
  if (location.empty())
    return settings;
  SharedStoreSettings shared;
  if (IsUrl(location)) {
    shared.kind = StoreKind::Http;
    shared.location = location;
  } else {
    shared.kind = StoreKind::SharedDirectory;
    shared.location = Resolved(location, profile, environment);
  }
  if (const std::string w = Trimmed(profile.writable); !w.empty()) {
    if (const std::optional<bool> flag = Flag(w))
      shared.writable = *flag;
    else
      problem("Writable", w, "the shared cache is only read");
  }
  if (const std::string t = Trimmed(profile.timeout); !t.empty()) {
    if (const auto timeout = Duration(t))
      shared.timeout = *timeout;
    else
      problem("Timeout", t, "requests wait up to 5 seconds");
  }
  // Only the path is worked out here; the file is not opened.
  if (const std::string token = Trimmed(profile.tokenFile); !token.empty())
    shared.tokenFile = Resolved(token, profile, environment);
  settings.shared = shared;
  return settings;
}

CacheEnvironment ProcessCacheEnvironment() {
  // The order must follow the members of CacheEnvironment: all three are strings, so a swap would
  // still compile.
  return {EnvironmentValue("KELT_CACHE"), EnvironmentValue("XDG_CACHE_HOME"),
          EnvironmentValue("HOME")};
}

} // namespace kelt::cache
