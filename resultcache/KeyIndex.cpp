// Reading and updating a key index.
#include "KeyIndex.h"

#include "StepKey.h"

#include <algorithm>
#include <sstream>

namespace kelt::resultcache {
namespace {

// Serves both as the first line of the stored text and as part of the text hashed for the address,
// so changing it makes existing indexes unreachable as well as unreadable.
constexpr const char* kHeader = "kelt-key-index 1";

std::vector<std::string> Parse(const std::string& bytes) {
  std::vector<std::string> keys;
  std::istringstream in(bytes);
  std::string line;
  if (!std::getline(in, line) || line != kHeader)
    return keys;
  // Malformed lines and repeats are skipped without using up one of the kIndexedKeys places.
  while (std::getline(in, line) && keys.size() < kIndexedKeys)
    if (cache::IsDigestText(line) &&
        std::find(keys.begin(), keys.end(), line) == keys.end())
      keys.push_back(line);
  return keys;
}

} // namespace

std::string KeyIndexAddress(const std::string& step,
                            const std::string& design) {
  return KeyOf(std::string(kHeader) + "\nstep " + step + "\ndesign " + design +
               "\n");
}

std::vector<std::string> ReadKeyIndex(cache::ResultStore& store,
                                      const std::string& step,
                                      const std::string& design) {
  const cache::ActionReply reply =
      store.GetAction(KeyIndexAddress(step, design));
  // A failed lookup and a foreign header both look like an empty index, so AddToKeyIndex then
  // writes one holding just its own key.
  return reply.Ok() ? Parse(reply.bytes) : std::vector<std::string>{};
}

cache::StoreReply AddToKeyIndex(cache::ResultStore& store,
                                const std::string& step,
                                const std::string& design,
                                const std::string& key) {
  std::vector<std::string> keys = ReadKeyIndex(store, step, design);
  // Erasing first moves a key already listed to the front: 16 keys stay 16, while a new key makes
  // 17 and the resize drops the oldest.
  std::erase(keys, key);
  keys.insert(keys.begin(), key);
  if (keys.size() > kIndexedKeys)
    keys.resize(kIndexedKeys);
  std::string text = std::string(kHeader) + "\n";
  for (const std::string& k : keys)
    text += k + "\n";
  return store.PutAction(KeyIndexAddress(step, design), text);
}

} // namespace kelt::resultcache
