// Files of a store: checking a file against the blob it should hold,
// unique temporary names beside an entry, whole-file reads and writes with
// their failures as text.
#pragma once

#include "cache/ResultStore.h"

#include <optional>
#include <string>
#include <string_view>

namespace kelt::cache {

// Empty when the file holds exactly the blob; otherwise why not: "it is cut
// short (10 of 20 bytes)", "it is damaged (its content does not match its
// sha256)", "it cannot be read".
std::string BlobFileProblem(const std::string& path, const BlobRef& blob);

// A name in `directory` no other writer uses (process, counter, random),
// starting with "." so that listings of entries skip it.
std::string TemporaryNameIn(const std::string& directory);

// The whole file; std::nullopt when it does not exist, with `error` set
// when it exists and cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path,
                                         std::string& error);
// Writes the bytes to a new file; the failure as text, empty on success.
std::string WriteNewFile(const std::string& path, std::string_view bytes);

// Copies a file's bytes (replacing `to`); the failure as text.
std::string CopyBytes(const std::string& from, const std::string& to);

} // namespace kelt::cache
