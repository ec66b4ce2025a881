// Credentials for a team cache, read from a file the settings name (its
// first line): "bearer TOKEN", "basic USER:PASSWORD", or a bare TOKEN,
// which is a bearer token. What the file holds is never put in a message.
#pragma once

#include <string>

namespace kelt::cache {

struct Credentials {
  enum class Kind { None, Bearer, Basic };
  Kind kind = Kind::None;
  // The token, or USER:PASSWORD.
  std::string secret;
};

// Kind None with `error` set when the file cannot be read or holds nothing
// usable; the error names the file, not its content.
Credentials ReadCredentials(const std::string& path, std::string& error);

} // namespace kelt::cache
