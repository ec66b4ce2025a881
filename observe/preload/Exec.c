/* The C library's ways to run a program. Each records the program (or the
 * names it looked for in vain, as an exec that fails with ENOENT leaves
 * them) and then runs it so that it stays observed: a program that can
 * load this library gets it back in its environment if that was cleared;
 * any other (a static one) is started through kelt-observe, which puts the
 * file-call filter on before it runs it, so the tracer that follows every
 * process of the run sees its calls and those of all it starts. */
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Preload.h"
#include "ProgramKind.h"

extern char** environ;

enum Route {
  kAsIs,    // not observed here, or not a program: run as asked
  kPreload, // with this library
  kTraced,  // through kelt-observe, under the filter
};

/* Whether a tracer follows this process (the observer does, for the whole
 * run): without one the filter would fail every file call. */
static int Traced(void) {
  char status[4096];
  const int fd = (int)syscall(SYS_openat, AT_FDCWD, "/proc/self/status",
                              O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  const long n = syscall(SYS_read, fd, status, sizeof status - 1);
  syscall(SYS_close, fd);
  if (n <= 0)
    return 0;
  status[n] = '\0';
  const char* line = strstr(status, "\nTracerPid:");
  return line != NULL && atoi(line + 11) != 0;
}

/* Records the run of (dirfd, name), resolved into `path`, and says how it
 * is to be started. */
static enum Route Prepare(int dirfd, const char* name, int emptyIsFd,
                          char* path) {
  if (!KeltActive() || !KeltResolve(dirfd, name, emptyIsFd, path))
    return kAsIs;
  struct stat st;
  if (syscall(SYS_newfstatat, AT_FDCWD, path, &st, 0) < 0) {
    if (KeltIsAbsent(errno))
      KeltRecord('A', path);
    return kAsIs;
  }
  /* A run belongs to the program it starts. */
  KeltRecordAs('X', KeltBaseName(path), path);
  const enum KeltProgramKind kind = KeltProgramKindOf(AT_FDCWD, path);
  if (kind == KELT_PRELOADABLE_PROGRAM)
    return kPreload;
  /* What exec will refuse is left to fail as it does. */
  if (kind == KELT_NO_PROGRAM || !S_ISREG(st.st_mode) ||
      syscall(SYS_faccessat, AT_FDCWD, path, X_OK) < 0)
    return kAsIs;
  if (KeltHeader()->observer[0] != '\0' && Traced())
    return kTraced;
  KeltRecordAs(KELT_LOG_UNOBSERVED, KeltBaseName(path), path);
  return kAsIs;
}

static size_t NameLength(const char* entry) {
  const char* equals = strchr(entry, '=');
  return equals != NULL ? (size_t)(equals - entry) : strlen(entry);
}

static const char* Find(char* const envp[], const char* entry) {
  const size_t n = NameLength(entry);
  for (size_t i = 0; envp != NULL && envp[i] != NULL; ++i)
    if (strncmp(envp[i], entry, n) == 0 && envp[i][n] == '=')
      return envp[i];
  return NULL;
}

/* Whether a LD_PRELOAD value (names split by blanks or colons) holds
 * `library`. */
static int Holds(const char* value, const char* library) {
  const size_t n = strlen(library);
  for (const char* p = value; *p != '\0';) {
    const size_t length = strcspn(p, ": ");
    if (length == n && strncmp(p, library, n) == 0)
      return 1;
    p += length;
    if (*p != '\0')
      ++p;
  }
  return 0;
}

struct Environment {
  void* block;
  size_t size;
};

/* LD_PRELOAD=`value` without `library`, into `text`. */
static char* Without(char* text, const char* value, const char* library) {
  char* out = stpcpy(text, "LD_PRELOAD=");
  const size_t n = strlen(library);
  for (const char* p = value; *p != '\0';) {
    const size_t length = strcspn(p, ": ");
    if (length > 0 && !(length == n && strncmp(p, library, n) == 0)) {
      if (out[-1] != '=')
        *out++ = ':';
      memcpy(out, p, length);
      out += length;
    }
    p += length;
    if (*p != '\0')
      ++p;
  }
  *out = '\0';
  return out[-1] == '=' ? NULL : text;
}

/* `envp` with what keeps the program observed. One that loads this
 * library gets it first in LD_PRELOAD, and the log's name and the other
 * entries the observer asked for. One that is traced loses it (the
 * programs it starts are traced, and the library would only add its own
 * file to theirs) and gets the mark that it is. Kept in memory of its own
 * (a vfork child shares the heap of its parent); NULL when there is none. */
static char** Observed(char* const envp[], int traced,
                       struct Environment* out) {
  const struct kelt_log_header* log = KeltHeader();
  size_t count = 0;
  for (; envp != NULL && envp[count] != NULL; ++count) {
  }
  const char* preload = Find(envp, "LD_PRELOAD=");
  const int holds = preload != NULL && Holds(preload + 11, log->preload);
  const int change = traced ? holds : !holds;
  const size_t bytes =
      change ? 12 + strlen(log->preload) + 1 + (preload ? strlen(preload) : 0)
             : 0;
  size_t extra = 2;
  for (const char* e = log->environment; *e != '\0'; e += strlen(e) + 1)
    ++extra;
  out->size = (count + extra + 1) * sizeof(char*) + bytes;
  out->block = mmap(NULL, out->size, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (out->block == MAP_FAILED)
    return NULL;
  char** list = out->block;
  char* text = (char*)(list + count + extra + 1);
  size_t n = 0;
  if (change && traced) {
    if (Without(text, preload + 11, log->preload) != NULL)
      list[n++] = text;
  } else if (change) {
    list[n++] = text;
    text = stpcpy(text, "LD_PRELOAD=");
    text = stpcpy(text, log->preload);
    if (preload != NULL && preload[11] != '\0') {
      *text++ = ':';
      stpcpy(text, preload + 11);
    }
  }
  for (size_t i = 0; i < count; ++i)
    if (!change || envp[i] != preload)
      list[n++] = envp[i];
  if (traced) {
    list[n++] = (char*)KELT_TRACED_VARIABLE "=1";
  } else {
    for (const char* e = log->environment; *e != '\0'; e += strlen(e) + 1) {
      list[n] = NULL;
      if (Find(list, e) == NULL)
        list[n++] = (char*)e;
    }
  }
  list[n] = NULL;
  return list;
}

/* The environment a program started by `route` gets: `envp` itself where
 * it goes as it is, or where no memory could be had for the changed one. */
static char* const* EnvironmentFor(enum Route route, char* const envp[],
                                   struct Environment* out) {
  if (route == kAsIs)
    return envp;
  char** observed = Observed(envp, route == kTraced, out);
  return observed != NULL ? observed : envp;
}

static void Release(struct Environment* environment) {
  if (environment->block != NULL && environment->block != MAP_FAILED)
    munmap(environment->block, environment->size);
}

/* kelt-observe --exec-traced PATH ARG...: the observer's arguments before
 * the program's, in `args` of ArgCount(argv) + 4. */
static int ArgCount(char* const argv[]) {
  int n = 0;
  while (argv != NULL && argv[n] != NULL)
    ++n;
  return n;
}

static void ThroughObserver(char** args, const char* path, char* const argv[]) {
  const int n = ArgCount(argv);
  args[0] = (char*)KeltHeader()->observer;
  args[1] = (char*)"--exec-traced";
  args[2] = (char*)path;
  for (int i = 0; i < n; ++i)
    args[3 + i] = argv[i];
  args[3 + n] = NULL;
}

static int RealExecve(const char* path, char* const argv[],
                      char* const envp[]) {
  KELT_REAL(execve);
  return real(path, argv, envp);
}

static int RealFexecve(int fd, char* const argv[], char* const envp[]) {
  KELT_REAL(fexecve);
  return real(fd, argv, envp);
}

/* One exec: of `name` relative to `dirfd`, or of the open file `fd`. */
static int Exec(int dirfd, const char* name, char* const argv[],
                char* const envp[], int flags, int fd) {
  char path[KELT_NAME_MAX];
  const enum Route route =
      fd >= 0 ? Prepare(fd, "", 1, path)
              : Prepare(dirfd, name, (flags & AT_EMPTY_PATH) != 0, path);
  struct Environment environment = {NULL, 0};
  char* const* list = EnvironmentFor(route, envp, &environment);
  int rc;
  if (route == kTraced && list != envp) {
    char* args[ArgCount(argv) + 4];
    ThroughObserver(args, path, argv);
    rc = RealExecve(args[0], args, list);
  } else if (fd >= 0) {
    rc = RealFexecve(fd, argv, list);
  } else if (dirfd == AT_FDCWD && flags == 0) {
    rc = RealExecve(name, argv, list);
  } else {
    rc = (int)syscall(SYS_execveat, dirfd, name, argv, list, flags);
  }
  const int error = errno;
  Release(&environment);
  errno = error;
  return rc;
}

/* As the C library runs a file that is no program: with the shell. */
static int ExecOrScript(const char* path, char* const argv[],
                        char* const envp[]) {
  Exec(AT_FDCWD, path, argv, envp, 0, -1);
  if (errno != ENOEXEC)
    return -1;
  const int n = ArgCount(argv);
  char* args[n + 3];
  args[0] = (char*)"/bin/sh";
  args[1] = (char*)path;
  for (int i = 1; i < n; ++i)
    args[i + 1] = argv[i];
  args[n > 0 ? n + 1 : 2] = NULL;
  Exec(AT_FDCWD, "/bin/sh", args, envp, 0, -1);
  return -1;
}

/* The C library's search of PATH, each candidate tried as it tries it. */
static int ExecSearch(const char* file, char* const argv[],
                      char* const envp[]) {
  if (*file == '\0') {
    errno = ENOENT;
    return -1;
  }
  if (strchr(file, '/') != NULL)
    return ExecOrScript(file, argv, envp);
  const char* search = getenv("PATH");
  if (search == NULL)
    search = "/bin:/usr/bin";
  const size_t length = strlen(file);
  int denied = 0;
  char candidate[KELT_NAME_MAX];
  for (const char* p = search;;) {
    const char* end = strchrnul(p, ':');
    const size_t n = (size_t)(end - p);
    if (n + 1 + length + 1 <= sizeof candidate) {
      memcpy(candidate, p, n);
      const size_t at = n > 0 ? n + 1 : 0;
      candidate[n] = '/';
      memcpy(candidate + at, file, length + 1);
      ExecOrScript(candidate, argv, envp);
      switch (errno) {
      case EACCES:
        denied = 1;
        break;
      case ENOENT:
      case ESTALE:
      case ENOTDIR:
      case ENODEV:
      case ETIMEDOUT:
        break;
      default:
        return -1;
      }
    }
    if (*end == '\0')
      break;
    p = end + 1;
  }
  if (denied)
    errno = EACCES;
  return -1;
}

KELT_EXPORT int execve(const char* path, char* const argv[],
                       char* const envp[]) {
  return Exec(AT_FDCWD, path, argv, envp, 0, -1);
}

KELT_EXPORT int execveat(int dirfd, const char* path, char* const argv[],
                         char* const envp[], int flags) {
  return Exec(dirfd, path, argv, envp, flags, -1);
}

KELT_EXPORT int fexecve(int fd, char* const argv[], char* const envp[]) {
  return Exec(AT_FDCWD, "", argv, envp, 0, fd);
}

KELT_EXPORT int execv(const char* path, char* const argv[]) {
  return Exec(AT_FDCWD, path, argv, environ, 0, -1);
}

KELT_EXPORT int execvp(const char* file, char* const argv[]) {
  return ExecSearch(file, argv, environ);
}

KELT_EXPORT int execvpe(const char* file, char* const argv[],
                        char* const envp[]) {
  return ExecSearch(file, argv, envp);
}

/* The argument list of execl and its kin, NULL ended, into `argv`. */
#define ARGS_OF(first, last)                                                   \
  int count = 1;                                                               \
  va_list args;                                                                \
  va_start(args, last);                                                        \
  while (va_arg(args, char*) != NULL)                                          \
    ++count;                                                                   \
  va_end(args);                                                                \
  char* argv[count + 1];                                                       \
  argv[0] = (char*)(first);                                                    \
  va_start(args, last);                                                        \
  for (int i = 1; i <= count; ++i)                                             \
    argv[i] = va_arg(args, char*);

KELT_EXPORT int execl(const char* path, const char* arg, ...) {
  ARGS_OF(arg, arg)
  va_end(args);
  return Exec(AT_FDCWD, path, argv, environ, 0, -1);
}

KELT_EXPORT int execlp(const char* file, const char* arg, ...) {
  ARGS_OF(arg, arg)
  va_end(args);
  return ExecSearch(file, argv, environ);
}

KELT_EXPORT int execle(const char* path, const char* arg, ...) {
  ARGS_OF(arg, arg)
  char* const* envp = va_arg(args, char* const*);
  va_end(args);
  return Exec(AT_FDCWD, path, argv, envp, 0, -1);
}

static int Spawn(pid_t* pid, const char* path,
                 const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[],
                 char* const envp[]) {
  KELT_REAL(posix_spawn);
  char resolved[KELT_NAME_MAX];
  const enum Route route = Prepare(AT_FDCWD, path, 0, resolved);
  struct Environment environment = {NULL, 0};
  char* const* list = EnvironmentFor(route, envp, &environment);
  int rc;
  if (route == kTraced && list != envp) {
    char* args[ArgCount(argv) + 4];
    ThroughObserver(args, resolved, argv);
    rc = real(pid, args[0], actions, attributes, args, list);
  } else {
    rc = real(pid, path, actions, attributes, argv, list);
  }
  /* The child has run its program or failed by now: the list is done. */
  Release(&environment);
  return rc;
}

KELT_EXPORT int posix_spawn(pid_t* pid, const char* path,
                            const posix_spawn_file_actions_t* actions,
                            const posix_spawnattr_t* attributes,
                            char* const argv[], char* const envp[]) {
  return Spawn(pid, path, actions, attributes, argv, envp);
}

/* The search that posix_spawnp makes: the first file that can be run,
 * the names missing on the way recorded as absent. */
KELT_EXPORT int posix_spawnp(pid_t* pid, const char* file,
                             const posix_spawn_file_actions_t* actions,
                             const posix_spawnattr_t* attributes,
                             char* const argv[], char* const envp[]) {
  KELT_REAL(posix_spawnp);
  if (KeltActive() && strchr(file, '/') != NULL)
    return Spawn(pid, file, actions, attributes, argv, envp);
  const char* search = getenv("PATH");
  if (!KeltActive() || *file == '\0')
    return real(pid, file, actions, attributes, argv, envp);
  if (search == NULL)
    search = "/bin:/usr/bin";
  const size_t length = strlen(file);
  char candidate[KELT_NAME_MAX];
  char path[KELT_NAME_MAX];
  for (const char* p = search;;) {
    const char* end = strchrnul(p, ':');
    const size_t n = (size_t)(end - p);
    if (n + 1 + length + 1 <= sizeof candidate) {
      memcpy(candidate, p, n);
      candidate[n] = '/';
      memcpy(candidate + (n > 0 ? n + 1 : 0), file, length + 1);
      struct stat st;
      if (KeltResolve(AT_FDCWD, candidate, 0, path)) {
        if (syscall(SYS_newfstatat, AT_FDCWD, path, &st, 0) < 0) {
          if (KeltIsAbsent(errno))
            KeltRecord('A', path);
        } else if (S_ISREG(st.st_mode) &&
                   syscall(SYS_faccessat, AT_FDCWD, path, X_OK) == 0) {
          return Spawn(pid, candidate, actions, attributes, argv, envp);
        } else {
          KeltRecordAs('X', KeltBaseName(path), path);
        }
      }
    }
    if (*end == '\0')
      break;
    p = end + 1;
  }
  return real(pid, file, actions, attributes, argv, envp);
}

/* system and popen run /bin/sh from the C library itself, with the
 * process's environment: that must still name this library. */
static void ShellStarts(void) {
  if (!KeltActive())
    return;
  KeltRecordAs('X', "sh", "/bin/sh");
  if (KeltProgramKindOf(AT_FDCWD, "/bin/sh") != KELT_PRELOADABLE_PROGRAM) {
    KeltRecordAs(KELT_LOG_UNOBSERVED, "sh", "/bin/sh");
    return;
  }
  const struct kelt_log_header* log = KeltHeader();
  const char* preload = getenv("LD_PRELOAD");
  if (preload == NULL || !Holds(preload, log->preload)) {
    const size_t n = preload != NULL ? strlen(preload) : 0;
    char value[strlen(log->preload) + 1 + n + 1];
    char* end = stpcpy(value, log->preload);
    if (n > 0) {
      *end++ = ':';
      memcpy(end, preload, n + 1);
    }
    setenv("LD_PRELOAD", value, 1);
  }
  for (const char* e = log->environment; *e != '\0'; e += strlen(e) + 1) {
    const size_t n = NameLength(e);
    char name[n + 1];
    memcpy(name, e, n);
    name[n] = '\0';
    if (getenv(name) == NULL && e[n] == '=')
      setenv(name, e + n + 1, 1);
  }
}

KELT_EXPORT int system(const char* command) {
  KELT_REAL(system);
  if (command != NULL)
    ShellStarts();
  return real(command);
}

KELT_EXPORT FILE* popen(const char* command, const char* mode) {
  KELT_REAL(popen);
  ShellStarts();
  return real(command, mode);
}
