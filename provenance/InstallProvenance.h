// Sets up the statements of what made each product: every good step end
// writes one beside its main product (both front ends, the update and the
// exploration's runs alike).
#pragma once

namespace kelt::provenance {

void InstallProvenance();

} // namespace kelt::provenance
