// Follows a file that a running tool writes, as tail -f does: whatever is
// appended is handed to a sink, soon after it is written. Changes are seen
// through the file system's change events (no polling), coalesced so that
// a tool writing very fast costs one read per interval rather than one per
// write. The file may not exist yet when following starts.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace kelt::flow {

// New output is read at most this long after it was written.
inline constexpr std::chrono::milliseconds kFollowInterval{100};

class LogFollower final : public QObject {
public:
  using Sink = std::function<void(std::string_view bytes)>;

  // path as the tool names it (relative to the current directory, any case).
  LogFollower(std::string path, Sink sink,
              std::chrono::milliseconds interval = kFollowInterval);
  ~LogFollower() override;
  LogFollower(const LogFollower&) = delete;
  LogFollower& operator=(const LogFollower&) = delete;

  // Hands on what has been appended since the last read (all of the file
  // at the first). Called by the change events; the owner calls it once more
  // when the tool has ended, so that nothing written last is missed.
  void Drain();
  // The path on disk once the file was found, else empty.
  const std::string& OnDisk() const { return m_onDisk; }

private:
  void Changed();
  bool Open();
  void Close();

  std::string m_path;
  Sink m_sink;
  QFileSystemWatcher m_watcher;
  QTimer m_coalesce;
  std::string m_onDisk;
  int m_number = 0;  // the file layer's file number while open
  qint64 m_read = 0; // bytes handed on from the open file
};

} // namespace kelt::flow
