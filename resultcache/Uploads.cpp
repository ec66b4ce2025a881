// The upload worker: one thread, started by the first upload, writing the
// queued uploads in order.
#include "Uploads.h"

#include "KeyIndex.h"
#include "StepKey.h"

#include "cache/ActionEntries.h"
#include "cache/BlobFiles.h"

#include <filesystem>
#include <utility>

namespace kelt::resultcache {

// Writes finished results to stores from one background thread, so that the caller only queues
// them. Add queues an upload and starts the worker when needed; Work takes uploads one by one, and
// Write publishes each to the matching stores, through CopyRecord when blobs may have to come from
// a shared store. The queue, the progress flags and the messages are shared under m_mutex, with
// m_changed waking both the worker and Finish. Once Finish has set m_stopping it stays set, and
// later uploads are dropped.
cache::StoreReply CopyRecord(cache::ResultStore& from, cache::ResultStore& to,
                             const cache::ActionRecord& record,
                             std::map<std::string, std::string> files) {
  namespace fs = std::filesystem;
  std::vector<std::string> scratch;
  cache::StoreReply reply = cache::StoreReply::Done();
  std::error_code ec;
  for (const cache::BlobRef& blob : cache::BlobsOf(record)) {
    if (files.count(blob.sha256) || to.HasBlob(blob).Ok())
      continue;
    const std::string part =
        cache::TemporaryNameIn(fs::temp_directory_path(ec).string());
    // Noted before the download starts, so a partly written file is removed as well when GetBlob
    // fails.
    scratch.push_back(part);
    reply = from.GetBlob(blob, part);
    if (!reply.Ok())
      break;
    files[blob.sha256] = part;
  }
  if (reply.Ok())
    reply = cache::PublishRecord(to, record, files);
  for (const std::string& part : scratch)
    fs::remove(part, ec);
  return reply;
}

Uploads::Uploads(std::vector<std::unique_ptr<cache::ResultStore>> stores,
                 std::shared_ptr<cache::TransferControl> control, Wake wake)
    : m_stores(std::move(stores)), m_control(std::move(control)),
      m_wake(std::move(wake)) {}

Uploads::~Uploads() {
  Finish(std::chrono::milliseconds(0));
}

bool Uploads::Takes(bool toLocal) const {
  for (const auto& store : m_stores)
    if (store->Writable() &&
        (store->Kind() == cache::StoreKind::Local) == toLocal)
      return true;
  return false;
}

void Uploads::Add(Upload upload) {
  {
    const std::lock_guard lock(m_mutex);
    if (m_stopping)
      return;
    m_queue.push_back(std::move(upload));
    // Started under the lock, so two threads calling Add cannot both create a worker.
    if (!m_worker.joinable())
      m_worker = std::thread([this] { Work(); });
  }
  m_changed.notify_all();
}

void Uploads::Work() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
    if (m_stopping)
      return;
    Upload upload = std::move(m_queue.front());
    m_queue.pop_front();
    m_busy = true;
    // Stores can be slow; without the lock, Add, TakeMessages and Finish go on during the write.
    lock.unlock();
    Write(upload);
    upload.pin.reset();
    lock.lock();
    m_busy = false;
    m_busyCopying = false;
    // Lets Finish see that an upload ended even when the worker has already begun the next one.
    ++m_done;
    m_changed.notify_all();
  }
}

void Uploads::Write(Upload& upload) {
  bool said = false;
  // A hit kept locally: what the worker lacks comes from its shared store.
  cache::ResultStore* from = nullptr;
  for (auto& store : m_stores)
    if (store->Kind() != cache::StoreKind::Local && from == nullptr)
      from = store.get();
  for (auto& store : m_stores) {
    const bool local = store->Kind() == cache::StoreKind::Local;
    if (local != upload.toLocal || !store->Writable())
      continue;
    {
      const std::lock_guard lock(m_mutex);
      if (m_stopping)
        return;
      // A copy between directories ends by itself, as fast as the disks
      // go: the waiter does not stop it for want of counted bytes.
      m_busyCopying = store->Kind() != cache::StoreKind::Http;
    }
    const cache::StoreReply put =
        upload.toLocal && from != nullptr
            ? CopyRecord(*from, *store, upload.record, upload.files)
            : cache::PublishRecord(*store, upload.record, upload.files);
    // A server cannot list its records: --cache-explain reads its index.
    if (put.Ok() && store->Kind() == cache::StoreKind::Http)
      if (const std::optional<StepKey> key = ReadKeyText(upload.record.key))
        (void)AddToKeyIndex(*store, key->step, key->design,
                            cache::ActionKeyOf(upload.record));
    if (put.message.empty() || (m_control && m_control->cancelled.load()))
      continue;
    const std::lock_guard lock(m_mutex);
    m_messages.push_back(put.message);
    said = true;
  }
  // Called with the lock released, so a wake that calls TakeMessages directly does not deadlock.
  if (said && m_wake)
    m_wake();
}

int Uploads::Finish(std::chrono::milliseconds quiet) {
  std::unique_lock lock(m_mutex);
  while (!Idle()) {
    const std::int64_t done = m_done;
    const std::int64_t moved = m_control ? m_control->moved.load() : 0;
    // Each round lasts up to quiet. If the byte count went from 1000 to 1400 meanwhile, another
    // round follows; if it stood still and no directory copy runs, waiting ends.
    if (m_changed.wait_for(lock, quiet,
                           [&] { return Idle() || m_done != done; }))
      continue;
    const bool moving =
        m_busyCopying || (m_control && m_control->moved.load() != moved);
    if (!moving || quiet.count() == 0)
      break;
  }
  const int left = static_cast<int>(m_queue.size()) + (m_busy ? 1 : 0);
  m_queue.clear();
  m_stopping = true;
  if (m_control)
    m_control->cancelled = true;
  // The worker needs the mutex to finish its upload, so joining with it held would deadlock.
  lock.unlock();
  m_changed.notify_all();
  if (m_worker.joinable())
    m_worker.join();
  return left;
}

std::vector<std::string> Uploads::TakeMessages() {
  const std::lock_guard lock(m_mutex);
  return std::exchange(m_messages, {});
}

} // namespace kelt::resultcache
