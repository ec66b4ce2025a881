// The checks every store makes of the names it is given.
#include "ResultStore.h"

#include <algorithm>

namespace kelt::cache {

bool IsDigestText(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string KindName(StoreKind kind) {
  switch (kind) {
  case StoreKind::Local:
    return "the local cache";
  case StoreKind::SharedDirectory:
    return "the shared cache";
  case StoreKind::Http:
    return "the team cache";
  }
  return "the cache";
}

} // namespace kelt::cache
