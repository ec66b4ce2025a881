// Making and reading the preload library's log.
#include "PreloadLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "core/AccessList.h"
#include "observe/preload/AccessLog.h"

namespace kelt::observe {
namespace {

bool IsKind(char kind) {
  return kind == static_cast<char>(AccessKind::Read) ||
         kind == static_cast<char>(AccessKind::Write) ||
         kind == static_cast<char>(AccessKind::Execute) ||
         kind == static_cast<char>(AccessKind::Absent) ||
         kind == KELT_LOG_UNOBSERVED;
}

bool CopyInto(char* field, const std::string& text) {
  if (text.size() >= KELT_LOG_PATH_MAX)
    return false;
  std::memcpy(field, text.c_str(), text.size() + 1);
  return true;
}

} // namespace

PreloadLog::~PreloadLog() {
  Close();
}

void PreloadLog::Close() {
  if (m_header != nullptr)
    munmap(m_header, KELT_LOG_CAPACITY);
  if (m_fd >= 0)
    close(m_fd);
  if (!m_file.empty())
    unlink(m_file.c_str());
  m_header = nullptr;
  m_fd = -1;
  m_name.clear();
  m_file.clear();
}

std::string PreloadLog::Create(const std::string& outFile,
                               const std::string& preload,
                               const std::string& observer,
                               const std::vector<std::string>& environment) {
  // In memory, named by the observer's descriptor: the processes of the
  // run open it while the observer lives, and it goes with the observer
  // however that ends. Else a file beside the list, removed at the end.
  int fd = memfd_create("kelt-observe-log", MFD_CLOEXEC);
  if (fd >= 0) {
    m_name = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
  } else {
    std::string pattern = outFile + ".log.XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
      return pattern + ": " + std::strerror(errno);
    m_name = m_file = pattern;
  }
  m_fd = fd;
  // Sparse: only the pages written take room.
  void* map = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(KELT_LOG_CAPACITY)) == 0)
    map = mmap(nullptr, KELT_LOG_CAPACITY, PROT_READ | PROT_WRITE, MAP_SHARED,
               fd, 0);
  if (map == MAP_FAILED)
    return m_name + ": " + std::strerror(errno);
  m_header = static_cast<kelt_log_header*>(map);
  std::string entries = std::string(KELT_LOG_VARIABLE) + "=" + m_name + '\0';
  for (const std::string& e : environment)
    entries += e + '\0';
  if (!CopyInto(m_header->preload, preload) ||
      !CopyInto(m_header->observer, observer) ||
      !CopyInto(m_header->environment, entries))
    return "names too long for the access log";
  m_header->capacity = KELT_LOG_CAPACITY;
  m_header->end = KELT_LOG_FIRST_RECORD;
  __atomic_store_n(&m_header->magic, KELT_LOG_MAGIC, __ATOMIC_RELEASE);
  return {};
}

bool PreloadLog::AppendKeys(std::vector<std::string_view>& keys,
                            std::string& why) const {
  if (m_header == nullptr)
    return true;
  const auto* bytes = reinterpret_cast<const unsigned char*>(m_header);
  const std::uint64_t end = std::min<std::uint64_t>(
      __atomic_load_n(&m_header->end, __ATOMIC_ACQUIRE), KELT_LOG_CAPACITY);
  bool whole = true;
  if (__atomic_load_n(&m_header->overflow, __ATOMIC_RELAXED) != 0) {
    why = "the access log is full";
    whole = false;
  }
  std::uint64_t at = KELT_LOG_FIRST_RECORD;
  // Records follow one another until a slot whose size is not written (a
  // writer killed half-way, or still at it); past one, what looks like a
  // record must also pass its check.
  bool resync = false;
  while (at + 8 <= end) {
    std::uint32_t size = 0;
    std::uint32_t check = 0;
    std::memcpy(&size, bytes + at, sizeof size);
    std::memcpy(&check, bytes + at + 4, sizeof check);
    if (size < 16 || size % 8 != 0 || at + size > end ||
        (resync && KeltLogCheck(bytes + at + 8, size - 8) != check)) {
      resync = true;
      at += 8;
      continue;
    }
    resync = false;
    const char* body = reinterpret_cast<const char*>(bytes + at + 8);
    const std::size_t room = size - 8;
    const std::size_t programEnd = strnlen(body + 1, room - 1) + 1;
    if (programEnd < room) {
      const char* path = body + programEnd + 1;
      const std::string_view name(path, strnlen(path, room - programEnd - 1));
      if (IsKind(body[0]) && !name.empty() && name.front() == '/') {
        if (body[0] == KELT_LOG_UNOBSERVED) {
          if (whole)
            why = std::string(name) +
                  ": a static program started where it cannot be traced";
          whole = false;
        } else {
          keys.emplace_back(body, programEnd + 1 + name.size());
        }
      }
    }
    at += size;
  }
  return whole;
}

} // namespace kelt::observe
