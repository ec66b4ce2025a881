// Restoring blobs from a result store, as a hit restores a step's products:
// every file is stored first, then each is read back into OUT-DIR with its
// sha256 checked. Prints the seconds both took; cache-restore-bench.sh
// runs it beside cp and sha256sum of the same files.
//
//   kelt_cache_restore_bench local|http LOCATION CREDENTIALS|- OUT-DIR FILE...
#include "cache/DirectoryStore.h"
#include "cache/HttpStore.h"

#include "core/Sha256.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace kelt::cache;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: %s local|http LOCATION CREDENTIALS|- "
                 "OUT-DIR FILE...\n",
                 argv[0]);
    return 2;
  }
  const std::string kind = argv[1];
  std::unique_ptr<ResultStore> store;
  if (kind == "http") {
    HttpStoreConfig config{argv[2], true, {}, std::chrono::seconds(5), nullptr};
    std::string error;
    if (std::string(argv[3]) != "-")
      config.credentials = ReadCredentials(argv[3], error);
    store = std::make_unique<HttpStore>(std::move(config));
  } else {
    store = std::make_unique<DirectoryStore>(
        DirectoryStoreConfig{argv[2], StoreKind::Local, true, 0});
  }
  const std::filesystem::path out = argv[4];
  std::filesystem::create_directories(out);

  std::vector<std::pair<std::string, BlobRef>> blobs;
  for (int i = 5; i < argc; ++i) {
    const auto digest = kelt::FileSha256Hex(argv[i]);
    if (!digest)
      return 1;
    blobs.push_back({argv[i],
                     {*digest, static_cast<std::int64_t>(
                                   std::filesystem::file_size(argv[i]))}});
  }
  const auto putStart = Clock::now();
  for (const auto& [file, ref] : blobs) {
    const StoreReply put = store->PutBlob(ref, file);
    if (!put.Ok()) {
      std::fprintf(stderr, "%s\n", put.message.c_str());
      return 1;
    }
  }
  const auto restoreStart = Clock::now();
  for (const auto& [file, ref] : blobs) {
    const std::string to =
        (out / std::filesystem::path(file).filename()).string();
    const StoreReply got = store->GetBlob(ref, to);
    if (!got.Ok()) {
      std::fprintf(stderr, "%s\n", got.message.c_str());
      return 1;
    }
  }
  const auto end = Clock::now();
  const auto seconds = [](auto d) {
    return std::chrono::duration<double>(d).count();
  };
  std::printf("put %.3f restore %.3f\n", seconds(restoreStart - putStart),
              seconds(end - restoreStart));
  return 0;
}
