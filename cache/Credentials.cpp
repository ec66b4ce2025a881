// The credentials file's one line.
#include "Credentials.h"

#include "BlobFiles.h"

#include <algorithm>
#include <cctype>

namespace kelt::cache {
namespace {

// base() of the reverse search points just past the last character that is not a space, which is
// where the tail to erase begins.
std::string Trimmed(std::string text) {
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), space));
  text.erase(std::find_if_not(text.rbegin(), text.rend(), space).base(),
             text.end());
  return text;
}

// The size test comes first so that line[word.size()] exists. The space is required: "bearerX"
// does not match and is read as a bare token.
bool StartsWithWord(const std::string& line, const std::string& word) {
  if (line.size() <= word.size() || line[word.size()] != ' ')
    return false;
  return std::equal(word.begin(), word.end(), line.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

} // namespace

// Each failure returns a default Credentials, so Kind::None always comes with `error` set.
Credentials ReadCredentials(const std::string& path, std::string& error) {
  error.clear();
  std::string readError;
  const std::optional<std::string> bytes = ReadWholeFile(path, readError);
  if (!bytes) {
    error = "the credentials file " + path + " cannot be read" +
            (readError.empty() ? std::string(" (it does not exist)")
                               : " (" + readError + ")");
    return {};
  }
  // Without a line end, find gives npos and substr takes the whole file. Trimming also drops the
  // CR of a CR LF ending.
  const std::string line = Trimmed(bytes->substr(0, bytes->find('\n')));
  Credentials c;
  if (StartsWithWord(line, "basic")) {
    c.kind = Credentials::Kind::Basic;
    // Skips the five letters and the space that StartsWithWord has matched.
    c.secret = Trimmed(line.substr(6));
    if (c.secret.find(':') == std::string::npos) {
      error = "the credentials file " + path +
              " names basic credentials without USER:PASSWORD";
      return {};
    }
  } else if (StartsWithWord(line, "bearer")) {
    c.kind = Credentials::Kind::Bearer;
    c.secret = Trimmed(line.substr(7));
  } else {
    c.kind = Credentials::Kind::Bearer;
    c.secret = line;
  }
  // A bearer token may hold no space, which also refuses a line with another scheme, such as
  // "digest abc"; a basic password may hold one.
  if (c.secret.empty() || (c.kind == Credentials::Kind::Bearer &&
                           c.secret.find(' ') != std::string::npos)) {
    error = "the credentials file " + path + " holds no usable credentials";
    return {};
  }
  return c;
}

} // namespace kelt::cache
