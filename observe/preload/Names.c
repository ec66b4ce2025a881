/* The names the wrappers record: made absolute against the working
 * directory or a descriptor's directory and normalised by their text, as
 * the tracer does, so both give one access list. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Preload.h"

/* The working directory, read once and again after a chdir of any thread
 * (the generation) or in another process (a vfork child shares this
 * memory). */
static unsigned g_cwdGeneration;
static __thread struct {
  unsigned generation;
  long pid;
  size_t length;
  char path[4096];
} t_cwd;

void KeltCwdChanged(void) {
  __atomic_add_fetch(&g_cwdGeneration, 1, __ATOMIC_RELEASE);
}

static const char* WorkingDirectory(void) {
  const unsigned generation =
      __atomic_load_n(&g_cwdGeneration, __ATOMIC_ACQUIRE);
  const long pid = syscall(SYS_getpid);
  if (t_cwd.length == 0 || t_cwd.generation != generation || t_cwd.pid != pid) {
    const long n = syscall(SYS_getcwd, t_cwd.path, sizeof t_cwd.path);
    if (n <= 0 || t_cwd.path[0] != '/') {
      t_cwd.length = 0;
      return NULL;
    }
    t_cwd.length = (size_t)n;
    t_cwd.generation = generation;
    t_cwd.pid = pid;
  }
  return t_cwd.path;
}

/* Appends the names of `path` to out[0, *length), taking out "." and
 * empty names and going up for ".."; 0 when it does not fit. */
static int Append(char* out, size_t* length, const char* path) {
  size_t at = *length;
  const char* p = path;
  while (*p != '\0') {
    while (*p == '/')
      ++p;
    const char* end = p;
    while (*end != '\0' && *end != '/')
      ++end;
    const size_t n = (size_t)(end - p);
    if (n == 0 || (n == 1 && p[0] == '.')) {
    } else if (n == 2 && p[0] == '.' && p[1] == '.') {
      while (at > 0 && out[at - 1] != '/')
        --at;
      if (at > 0)
        --at;
    } else {
      if (at + 1 + n + 1 > KELT_NAME_MAX)
        return 0;
      out[at] = '/';
      memcpy(out + at + 1, p, n);
      at += 1 + n;
    }
    p = end;
  }
  *length = at;
  return 1;
}

int KeltResolve(int dirfd, const char* name, int emptyIsFd, char* out) {
  if (name == NULL)
    return 0;
  size_t length = 0;
  if (name[0] != '/') {
    if (name[0] == '\0' && !emptyIsFd)
      return 0; /* fails with ENOENT, names nothing */
    char link[4096];
    const char* base = NULL;
    if (dirfd == AT_FDCWD) {
      base = WorkingDirectory();
    } else {
      char proc[64];
      snprintf(proc, sizeof proc, "/proc/self/fd/%d", dirfd);
      const long n = syscall(SYS_readlink, proc, link, sizeof link - 1);
      if (n > 0) {
        link[n] = '\0';
        base = link;
      }
    }
    /* A descriptor of a pipe or socket has no path to be relative to. */
    if (base == NULL || base[0] != '/' || !Append(out, &length, base))
      return 0;
  }
  if (!Append(out, &length, name))
    return 0;
  if (length == 0)
    out[length++] = '/';
  out[length] = '\0';
  return 1;
}

const char* KeltBaseName(const char* path) {
  /* The names given are normalised: no trailing slash but the root's. */
  const char* slash = strrchr(path, '/');
  if (slash == NULL || slash[1] == '\0')
    return path;
  return slash + 1;
}
