// Writing a step's result to stores in the background: a good run's record
// goes to the shared stores (a team's HTTP server, a shared directory) on a
// thread of its own, so a slow, unreachable or refusing server never holds
// up or fails the step. Each upload is a record with the files of its
// blobs; the worker writes it to every store of the wanted kind that takes
// writes, blobs first (PublishRecord). The worker owns its stores: they are
// other objects than the ones the steps restore from, so each is used by
// one thread only.
//
// What the stores say is kept for the thread that owns the run, which takes
// it with TakeMessages (after `wake` was called from the worker). Before the
// program ends, Finish waits while the uploads move and stops the rest.
#pragma once

#include "cache/ActionRecord.h"
#include "cache/ResultStore.h"
#include "cache/TransferControl.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kelt::resultcache {

struct Upload {
  cache::ActionRecord record;
  // Each blob's file by its sha256.
  std::map<std::string, std::string> files;
  // To the local store (a hit from a shared one kept here) or to the
  // shared ones (a good run).
  bool toLocal = false;
  // Keeps the files (blobs of the local store) from eviction until done.
  std::unique_ptr<cache::BlobPin> pin;
};

// Writes the record to `to` (PublishRecord) with the blobs `files` has and
// the others read from `from` into temporary files, removed afterwards.
cache::StoreReply CopyRecord(cache::ResultStore& from, cache::ResultStore& to,
                             const cache::ActionRecord& record,
                             std::map<std::string, std::string> files);

class Uploads {
public:
  using Wake = std::function<void()>;

  // `control` is the one the HTTP stores among `stores` were opened with
  // (or null): through it the waiter sees bytes move and stops transfers.
  Uploads(std::vector<std::unique_ptr<cache::ResultStore>> stores,
          std::shared_ptr<cache::TransferControl> control, Wake wake = {});
  // Stops what is left (as Finish with no time) and ends the worker.
  ~Uploads();
  Uploads(const Uploads&) = delete;
  Uploads& operator=(const Uploads&) = delete;

  // False when no store would take an upload of that kind.
  bool Takes(bool toLocal) const;
  void Add(Upload upload);

  // Waits until every upload added is written, or until `quiet` passes
  // with no upload finishing and no byte moving; then stops the rest (an
  // HTTP transfer ends at once, a directory copy when it is done). Returns
  // how many uploads were not done. Later uploads are dropped.
  int Finish(std::chrono::milliseconds quiet);

  // What the stores said since the last call, in order.
  std::vector<std::string> TakeMessages();

private:
  void Work();
  void Write(Upload& upload);
  // Under m_mutex: nothing queued and nothing being written.
  bool Idle() const { return m_queue.empty() && !m_busy; }

  std::vector<std::unique_ptr<cache::ResultStore>> m_stores;
  std::shared_ptr<cache::TransferControl> m_control;
  Wake m_wake;

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Upload> m_queue;
  bool m_busy = false;
  bool m_busyCopying = false;
  bool m_stopping = false;
  std::int64_t m_done = 0;
  std::vector<std::string> m_messages;
  std::thread m_worker;
};

} // namespace kelt::resultcache
