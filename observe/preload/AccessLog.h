/* The access log that the preload library of kelt-observe appends to: one
 * file, mapped shared by every observed process and by the observer, so a
 * record costs a copy into memory and no call, and what was written stays
 * when a process ends by _exit or is killed. Plain C: the library that
 * writes it links nothing but the C library.
 *
 * The observer makes the file (sparse, KELT_LOG_CAPACITY bytes), fills the
 * header and puts its name in KELT_OBSERVE_LOG; after the run it reads the
 * records back. A writer reserves room by adding to `end`, copies the
 * record, and stores its size last: a slot whose size is still zero (a
 * writer killed half-way) is stepped over 8 bytes at a time.
 */
#ifndef KELT_OBSERVE_ACCESS_LOG_H
#define KELT_OBSERVE_ACCESS_LOG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KELT_LOG_MAGIC 0x314c4f53424f4b4bull /* "KKOBSOL1" */
#define KELT_LOG_CAPACITY (256ull << 20)
#define KELT_LOG_PATH_MAX 4096
/* The variable naming the log for the library, and the one that marks a
 * process whose file calls the tracer sees already (a static program's
 * tree): the library there records nothing. */
#define KELT_LOG_VARIABLE "KELT_OBSERVE_LOG"
#define KELT_TRACED_VARIABLE "KELT_OBSERVE_TRACED"

/* Besides the kinds of core/AccessList.h: a program the library could not
 * have traced (a static one started where no tracer follows); the run is
 * then not observed. */
#define KELT_LOG_UNOBSERVED 'U'

struct kelt_log_header {
  uint64_t magic;
  uint64_t capacity; /* bytes of the file */
  uint64_t end;      /* next free byte; added to atomically */
  uint32_t overflow; /* set when a record found no room */
  uint32_t reserved;
  char preload[KELT_LOG_PATH_MAX];  /* the library, for LD_PRELOAD */
  char observer[KELT_LOG_PATH_MAX]; /* kelt-observe, to start a static one */
  /* NAME=VALUE entries, each ended by NUL, the last by a second NUL: put
   * back into the environment of a program started without them. */
  char environment[KELT_LOG_PATH_MAX];
};

/* Records start here, each 8-aligned: uint32 size (of the whole record,
 * a multiple of 8), uint32 check (KeltLogCheck of the rest), then the kind,
 * the program's name, NUL, the path, NUL, zeros to the size. */
#define KELT_LOG_FIRST_RECORD ((sizeof(struct kelt_log_header) + 63u) & ~63ull)

static inline uint32_t KeltLogCheck(const unsigned char* bytes, uint64_t n) {
  uint32_t hash = 2166136261u;
  for (uint64_t i = 0; i < n; ++i)
    hash = (hash ^ bytes[i]) * 16777619u;
  return hash | 1u; /* never zero, as a slot not yet written is */
}

#ifdef __cplusplus
}
#endif

#endif
