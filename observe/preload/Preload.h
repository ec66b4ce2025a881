/* What the wrappers of the preload library share: whether this process
 * records, its name, the names its calls mean and the log they go to. */
#ifndef KELT_OBSERVE_PRELOAD_H
#define KELT_OBSERVE_PRELOAD_H

#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <string.h>

#include "AccessLog.h"

#define KELT_EXPORT __attribute__((visibility("default")))

/* Room for a directory's name and a name relative to it. */
#define KELT_NAME_MAX 8192

/* The C library's function that a wrapper stands in front of, looked up
 * once: `real` has the wrapper's own type. */
#define KELT_REAL(name)                                                        \
  static __typeof__(&name) real;                                               \
  if (real == NULL) {                                                          \
    void* next = dlsym(RTLD_NEXT, #name);                                      \
    memcpy(&real, &next, sizeof next);                                         \
  }

/* Nonzero once the log is mapped and this process records: a process of
 * an observed run, not one the tracer follows already. */
int KeltActive(void);
const struct kelt_log_header* KeltHeader(void);
/* The name of the log file, as the environment gave it. */
const char* KeltLogName(void);

/* One access, by this process's program or by `program`; `path` absolute
 * and normalised. Each is written once per process. */
void KeltRecord(char kind, const char* path);
void KeltRecordAs(char kind, const char* program, const char* path);

/* The absolute, normalised name that (dirfd, name) means, in `out` of
 * KELT_NAME_MAX bytes; 0 when it means none (an empty name, unless
 * `emptyIsFd`, or a descriptor without a path). */
int KeltResolve(int dirfd, const char* name, int emptyIsFd, char* out);
/* The working directory changed: read it again when next needed. */
void KeltCwdChanged(void);
const char* KeltBaseName(const char* path);

/* ENOTDIR: a leading name is a file, so this one cannot exist either. */
static inline int KeltIsAbsent(int error) {
  return error == ENOENT || error == ENOTDIR;
}

#endif
