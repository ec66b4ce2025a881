// What the last rebuild of a step for a design found: whether running the
// step again on the inputs of its last good run, in a scratch copy, made
// every product byte for byte again, and if not, where the first one
// differed. The run record keeps one per step and design; the pane shows
// it, and a cache that would hand out a product asks it first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelt::flow {

struct ProductDifference {
  enum class Kind {
    Differs, // both have it; `offset` is the first byte that differs
    Missing, // the project has it, the rebuild did not make it
    Extra,   // the rebuild made it, the project has none
  };
  std::string file; // relative to the project, as on disk
  Kind kind = Kind::Differs;
  std::int64_t offset = 0;
  bool operator==(const ProductDifference&) const = default;
};

struct Reproducibility {
  enum class Result { Reproducible, NotReproducible, Failed };
  Result result = Result::Failed;
  std::vector<ProductDifference> differences; // NotReproducible: each file
  std::string failure; // Failed: why the rebuild did not come to a compare
  // The start of the good run that was rebuilt (its facts' startedNs), so
  // a later run of the step makes the answer one about older products.
  std::int64_t runStartedNs = 0;
  std::int64_t checkedNs = 0; // when the rebuild ended
  bool operator==(const Reproducibility&) const = default;
};

// "reproducible", "not reproducible: COUNTER.bit differs at byte 1234,
// COUNTER.QZB missing from the rebuild", "rebuild failed: ...".
std::string ReproducibilityText(const Reproducibility& r);
// One difference in words: "COUNTER.bit differs at byte 1234".
std::string DifferenceText(const ProductDifference& d);

// The text the run record keeps, and back (std::nullopt for one that is
// not such a text).
std::string EncodeReproducibility(const Reproducibility& r);
std::optional<Reproducibility> DecodeReproducibility(std::string_view text);

} // namespace kelt::flow
