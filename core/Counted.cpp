/*
 * Joins a count and its noun; only 1 takes the singular, so -1 gets the plural.
 */
#include "Counted.h"

namespace kelt {

std::string Counted(long long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace kelt
