// The stand-in's name, journal and settings.
#include "ToolSettings.h"

#include "JournalFormat.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace kelt::standin {
namespace {

// Set by main before anything else, because Setting builds variable names from it and Journal puts
// it in each record.
std::string g_tool;

long long MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The cast comes before the multiplication so that it is done in 64 bits.
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// "runtsim.bat" becomes "RUNTSIM_BAT".
std::string VariablePart(const std::string& tool) {
  std::string out;
  for (unsigned char c : tool) {
    out += static_cast<char>(std::isalnum(c) ? std::toupper(c) : '_');
  }
  return out;
}

} // namespace

void SetToolName(const std::string& name) {
  g_tool = name;
}

const std::string& ToolName() {
  return g_tool;
}

// Without a journal path this does nothing. Failures to open or write go to stderr only, so they
// leave the tool's exit code alone.
void Journal(const std::string& event, const std::vector<std::string>& fields) {
  const char* path = std::getenv(kJournalVariable);
  if (!path || !*path) {
    return;
  }
  std::vector<std::string> record = {std::to_string(::getpid()), event, g_tool,
                                     std::to_string(MonotonicNanoseconds())};
  record.insert(record.end(), fields.begin(), fields.end());
  const std::string line = JoinRecord(record);
  // One append per record: runs of several stand-ins do not interleave.
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(path);
    return;
  }
  if (::write(fd, line.data(), line.size()) < 0) {
    std::perror(path);
  }
  ::close(fd);
}

// The tool's own variable wins even when set to an empty string, which hides the general one for
// that tool.
std::string Setting(const std::string& name) {
  for (const std::string& variable :
       {"KELT_STANDIN_" + VariablePart(g_tool) + "_" + name,
        "KELT_STANDIN_" + name}) {
    if (const char* value = std::getenv(variable.c_str())) {
      return value;
    }
  }
  return {};
}

// Only the exact text "0" switches off a non-empty value; "no" counts as on.
bool Flag(const std::string& name) {
  const std::string value = Setting(name);
  return !value.empty() && value != "0";
}

} // namespace kelt::standin
