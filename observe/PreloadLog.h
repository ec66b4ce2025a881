// The observer's side of the preload library's access log: the file made
// and its header filled before the tool starts, the records read back into
// the run's access set once it has ended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct kelt_log_header;

namespace kelt::observe {

class PreloadLog {
public:
  PreloadLog() = default;
  PreloadLog(const PreloadLog&) = delete;
  PreloadLog& operator=(const PreloadLog&) = delete;
  ~PreloadLog();

  // Makes the log (in memory, else beside `outFile`) for the library
  // `preload`, telling
  // the library to start static programs through `observer` and to put
  // the log's name and `environment` (NAME=VALUE) back where a program
  // clears them. Empty on
  // success, else what failed.
  std::string Create(const std::string& outFile, const std::string& preload,
                     const std::string& observer,
                     const std::vector<std::string>& environment);
  const std::string& Name() const { return m_name; }

  // The key (as AccessSet keys are made) of every whole record, valid
  // until Close. False when the run was not all observed, `why` saying
  // what escaped.
  bool AppendKeys(std::vector<std::string_view>& keys, std::string& why) const;
  // Unmaps and removes the file (also done when it goes).
  void Close();

private:
  std::string m_name; // as the library opens it
  std::string m_file; // a file to remove at the end
  int m_fd = -1;
  kelt_log_header* m_header = nullptr;
};

} // namespace kelt::observe
