// A second KELT for the store tests, as far as a store sees one: another
// process that writes to the same store.
//
//   kelt_cache_writer publish KIND LOCATION CREDENTIALS BLOB FACTS ROUNDS ROOT
//     publishes, ROUNDS times, the record of key text "two writers" with
//     BLOB as its only product and its log, its facts FACTS; exits 0 when
//     every write was done. Each round first removes the entries from ROOT
//     (where the store keeps them on disk), so that every round writes the
//     blob and the record again and two writers overlap on both.
//   kelt_cache_writer pin-and-die ROOT SHA256
//     pins the blob in the local store at ROOT and ends without releasing
//     the pin, as a crashed restore would.
// KIND is local, shared or http; CREDENTIALS a file or "-".
#include "cache/ActionEntries.h"
#include "cache/DirectoryStore.h"
#include "cache/HttpStore.h"

#include "core/Sha256.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace kelt::cache;

namespace {

std::unique_ptr<ResultStore> Open(const std::string& kind,
                                  const std::string& location,
                                  const std::string& credentials) {
  if (kind == "http") {
    HttpStoreConfig config{
        location, true, {}, std::chrono::seconds(10), nullptr};
    std::string error;
    if (credentials != "-")
      config.credentials = ReadCredentials(credentials, error);
    return std::make_unique<HttpStore>(std::move(config));
  }
  return std::make_unique<DirectoryStore>(DirectoryStoreConfig{
      location, kind == "local" ? StoreKind::Local : StoreKind::SharedDirectory,
      true, 0});
}

} // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "pin-and-die" && argc == 4) {
    DirectoryStore store({argv[2], StoreKind::Local, true, 0});
    auto pin = store.Pin({argv[3]}).release();
    std::_Exit(pin ? 0 : 1);
  }
  if (mode != "publish" || argc != 9) {
    std::fprintf(stderr, "usage: see CacheWriterMain.cpp\n");
    return 2;
  }
  std::unique_ptr<ResultStore> store = Open(argv[2], argv[3], argv[4]);
  const std::string blob = argv[5];
  const auto digest = kelt::FileSha256Hex(blob);
  if (!digest)
    return 2;
  const BlobRef ref{
      *digest, static_cast<std::int64_t>(std::filesystem::file_size(blob))};
  ActionRecord record;
  record.key = "two writers";
  record.products = {{"impl/top.bit", ref}};
  record.log = ref;
  record.facts = argv[6];
  record.reproducible = true;
  record.madeAt = "2027-01-03T18:02:00Z";
  record.madeBy = "3.0";
  const int rounds = std::atoi(argv[7]);
  const std::filesystem::path root = argv[8];
  for (int i = 0; i < rounds; ++i) {
    std::error_code ignored;
    std::filesystem::remove(root / "cas" / ref.sha256, ignored);
    std::filesystem::remove(root / "ac" / ActionKeyOf(record), ignored);
    const StoreReply reply =
        PublishRecord(*store, record, {{ref.sha256, blob}});
    if (!reply.Ok()) {
      std::fprintf(stderr, "round %d: %s\n", i, reply.message.c_str());
      return 1;
    }
  }
  return 0;
}
