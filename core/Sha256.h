// SHA-256 digests from OpenSSL's libcrypto (its hardware support included),
// as lower-case hex: of bytes in memory and of a file read in blocks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelt {

std::string Sha256Hex(std::string_view bytes);
// std::nullopt when the file cannot be opened or read to its end.
std::optional<std::string> FileSha256Hex(const std::string& path);

} // namespace kelt
