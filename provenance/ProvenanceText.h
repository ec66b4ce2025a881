// What made a product, in words: the step, design, device and run, its
// tools and inputs, and the chain up to the sources (each input an earlier
// step made, with what made it), as `kelt --provenance` prints it and the
// "What made this?" window shows it.
#pragma once

#include "StatementFile.h"

#include <string>
#include <vector>

namespace kelt::provenance {

std::vector<std::string> ProvenanceLines(const LoadedStatement& statement);

// The public key a check uses without --key: the configured key's.
std::optional<Key> ConfiguredPublicKey();

} // namespace kelt::provenance
