/* The log as this process writes it: mapped at its start (or at its first
 * wrapped call, when another library's constructor makes one earlier),
 * each distinct access appended once. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <link.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Preload.h"

enum { kFresh, kStarting, kReady };

static int g_state = kFresh;
static int g_active;
static struct kelt_log_header* g_log;
static char g_logName[KELT_LOG_PATH_MAX];
static char g_program[256];

/* The accesses recorded so far, by a 64-bit hash: open addressing, filled
 * by compare-and-swap so threads need no lock. When it is full the rest is
 * written without the check; the observer keeps each access once anyway. */
#define SLOTS (1u << 16)
static uint64_t* g_slots;
static unsigned g_used;

static uint64_t Hash(char kind, const char* program, const char* path) {
  uint64_t hash = 14695981039346656037ull;
  hash = (hash ^ (unsigned char)kind) * 1099511628211ull;
  for (const char* p = program; *p != '\0'; ++p)
    hash = (hash ^ (unsigned char)*p) * 1099511628211ull;
  hash = (hash ^ 0u) * 1099511628211ull;
  for (const char* p = path; *p != '\0'; ++p)
    hash = (hash ^ (unsigned char)*p) * 1099511628211ull;
  return hash != 0 ? hash : 1;
}

/* Nonzero when `hash` was there; else it is added where room is left. */
static int Seen(uint64_t hash) {
  unsigned at = (unsigned)hash & (SLOTS - 1);
  for (int probe = 0; probe < 64; ++probe, at = (at + 1) & (SLOTS - 1)) {
    uint64_t held = __atomic_load_n(&g_slots[at], __ATOMIC_ACQUIRE);
    if (held == hash)
      return 1;
    if (held != 0)
      continue;
    if (__atomic_load_n(&g_used, __ATOMIC_RELAXED) >= SLOTS / 4 * 3)
      return 0;
    if (__atomic_compare_exchange_n(&g_slots[at], &held, hash, 0,
                                    __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
      __atomic_add_fetch(&g_used, 1, __ATOMIC_RELAXED);
      return 0;
    }
    if (held == hash)
      return 1;
  }
  return 0;
}

static void Append(char kind, const char* program, const char* path) {
  const size_t programLength = strlen(program);
  const size_t pathLength = strlen(path);
  const uint64_t size =
      (8 + 1 + programLength + 1 + pathLength + 1 + 7) & ~(uint64_t)7;
  const uint64_t at = __atomic_fetch_add(&g_log->end, size, __ATOMIC_RELAXED);
  if (at + size > g_log->capacity) {
    __atomic_store_n(&g_log->overflow, 1, __ATOMIC_RELAXED);
    return;
  }
  unsigned char* record = (unsigned char*)g_log + at;
  unsigned char* body = record + 8;
  body[0] = (unsigned char)kind;
  memcpy(body + 1, program, programLength);
  memcpy(body + 2 + programLength, path, pathLength);
  /* The rest of the slot is zero: the file was made empty and sparse, and
   * no slot is handed out twice. */
  const uint32_t check = KeltLogCheck(body, size - 8);
  memcpy(record + 4, &check, sizeof check);
  __atomic_store_n((uint32_t*)(void*)record, (uint32_t)size, __ATOMIC_RELEASE);
}

void KeltRecordAs(char kind, const char* program, const char* path) {
  if (!Seen(Hash(kind, program, path)))
    Append(kind, program, path);
}

void KeltRecord(char kind, const char* path) {
  KeltRecordAs(kind, g_program, path);
}

/* What the loader read before this library ran, as the tracer sees it
 * read: the libraries it loaded (the loader itself is mapped by the
 * kernel, and this library is not the tool's), its cache, where it looked
 * them up, and its list of libraries to preload for every program. Its
 * search of other directories is not seen. */
static int RecordLoaded(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  const char* name = info->dlpi_name;
  if (name == NULL || name[0] != '/' || strcmp(name, g_log->preload) == 0 ||
      strcmp(KeltBaseName(name), "ld-linux-x86-64.so.2") == 0)
    return 0;
  char path[KELT_NAME_MAX];
  if (KeltResolve(AT_FDCWD, name, 0, path))
    KeltRecord('R', path);
  *(int*)data = 1;
  return 0;
}

static void RecordLoader(void) {
  int loaded = 0;
  dl_iterate_phdr(RecordLoaded, &loaded);
  struct stat st;
  if (syscall(SYS_newfstatat, AT_FDCWD, "/etc/ld.so.preload", &st, 0) < 0)
    KeltRecord('A', "/etc/ld.so.preload");
  else
    KeltRecord('R', "/etc/ld.so.preload");
  if (loaded &&
      syscall(SYS_newfstatat, AT_FDCWD, "/etc/ld.so.cache", &st, 0) == 0)
    KeltRecord('R', "/etc/ld.so.cache");
}

static void Start(void) {
  const char* logName = getenv(KELT_LOG_VARIABLE);
  if (logName == NULL || *logName == '\0' ||
      strlen(logName) >= sizeof g_logName || getenv(KELT_TRACED_VARIABLE))
    return;
  const int fd =
      (int)syscall(SYS_openat, AT_FDCWD, logName, O_RDWR | O_CLOEXEC);
  if (fd < 0)
    return;
  void* map =
      mmap(NULL, KELT_LOG_CAPACITY, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  syscall(SYS_close, fd);
  if (map == MAP_FAILED)
    return;
  struct kelt_log_header* log = map;
  void* slots = mmap(NULL, SLOTS * sizeof(uint64_t), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (log->magic != KELT_LOG_MAGIC || log->capacity != KELT_LOG_CAPACITY ||
      slots == MAP_FAILED) {
    munmap(map, KELT_LOG_CAPACITY);
    return;
  }
  g_log = log;
  g_slots = slots;
  memcpy(g_logName, logName, strlen(logName) + 1);
  /* Known by the name it was started by, as the tracer knows a program:
   * the one exec was given, so a tool behind a link has the link's name. */
  const char* started = (const char*)getauxval(AT_EXECFN);
  const char* base = KeltBaseName(started != NULL ? started : "");
  const size_t length = strlen(base);
  if (length < sizeof g_program)
    memcpy(g_program, base, length + 1);
  g_active = 1;
  RecordLoader();
}

int KeltActive(void) {
  int state = __atomic_load_n(&g_state, __ATOMIC_ACQUIRE);
  if (state == kReady)
    return g_active;
  state = kFresh;
  /* Only one thread starts; a call made meanwhile (by Start itself or
   * another thread) goes unrecorded. */
  if (!__atomic_compare_exchange_n(&g_state, &state, kStarting, 0,
                                   __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
    return 0;
  Start();
  __atomic_store_n(&g_state, kReady, __ATOMIC_RELEASE);
  return g_active;
}

const struct kelt_log_header* KeltHeader(void) {
  return g_log;
}

const char* KeltLogName(void) {
  return g_logName;
}

__attribute__((constructor)) static void StartEarly(void) {
  KeltActive();
}
