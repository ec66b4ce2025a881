// SHA-256 through libcrypto's EVP interface.
#include "Sha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace kelt {
namespace {

// Computes SHA-256 digests as hex text: Begin prepares a context, the two public functions feed it
// bytes, and End finalises it. The owning pointer frees the context on every return path. On
// failure Sha256Hex gives an empty string, FileSha256Hex std::nullopt.
struct ContextFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

std::string Hex(const unsigned char* digest, unsigned length) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned i = 0; i < length; ++i) {
    // High half first: byte 0xA7 gives 'a' (10), then '7'.
    out += kDigits[digest[i] >> 4];
    out += kDigits[digest[i] & 15];
  }
  return out;
}

Context Begin() {
  Context c(EVP_MD_CTX_new());
  // A failed set-up also yields null, so callers need only one test.
  if (c && EVP_DigestInit_ex(c.get(), EVP_sha256(), nullptr) != 1)
    c.reset();
  return c;
}

std::optional<std::string> End(EVP_MD_CTX* c) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (EVP_DigestFinal_ex(c, digest, &length) != 1)
    return std::nullopt;
  return Hex(digest, length);
}

} // namespace

std::string Sha256Hex(std::string_view bytes) {
  Context c = Begin();
  if (!c || EVP_DigestUpdate(c.get(), bytes.data(), bytes.size()) != 1)
    return {};
  return End(c.get()).value_or(std::string());
}

std::optional<std::string> FileSha256Hex(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file)
    return std::nullopt;
  Context c = Begin();
  if (!c)
    return std::nullopt;
  std::vector<char> block(std::size_t{1} << 20);
  while (true) {
    const std::size_t got =
        std::fread(block.data(), 1, block.size(), file.get());
    if (got > 0 && EVP_DigestUpdate(c.get(), block.data(), got) != 1)
      return std::nullopt;
    // A short read means end or error, and ferror tells which, so a partly read file yields no
    // digest. A file of exactly one block takes a second read of 0 bytes.
    if (got < block.size()) {
      if (std::ferror(file.get()))
        return std::nullopt;
      break;
    }
  }
  return End(c.get());
}

} // namespace kelt
