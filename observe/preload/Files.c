/* The C library's file calls, each passed on as it is and then recorded
 * by what it asked and how it turned out, as the tracer judges the system
 * calls beneath them: opened for writing (or created, removed, renamed) is
 * a write whatever the result; opened for reading, a read of a regular
 * file; looked up, opened or run and missing, an absent name. A call that
 * fails for another reason is judged by the name as it is now. */
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Preload.h"

int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int dirfd, const char* path, int flags);
int __openat64_2(int dirfd, const char* path, int flags);
int __xstat(int version, const char* path, struct stat* st);
int __xstat64(int version, const char* path, struct stat64* st);
int __lxstat(int version, const char* path, struct stat* st);
int __lxstat64(int version, const char* path, struct stat64* st);
int __fxstatat(int version, int dirfd, const char* path, struct stat* st,
               int flags);
int __fxstatat64(int version, int dirfd, const char* path, struct stat64* st,
                 int flags);
ssize_t __readlink_chk(const char* path, char* buffer, size_t size,
                       size_t room);
ssize_t __readlinkat_chk(int dirfd, const char* path, char* buffer, size_t size,
                         size_t room);

static int IsRegular(int dirfd, const char* path, int fd, int follow) {
  struct stat st;
  long rc;
  if (fd >= 0)
    rc = syscall(SYS_fstat, fd, &st);
  else
    rc = syscall(SYS_newfstatat, dirfd, path, &st,
                 follow ? 0 : AT_SYMLINK_NOFOLLOW);
  if (rc < 0)
    return KeltIsAbsent(errno) ? -1 : 0;
  return S_ISREG(st.st_mode) ? 1 : 0;
}

static void OnOpen(int dirfd, const char* name, int flags, int fd, int error) {
  /* An unnamed temporary file names only its directory; linkat names it. */
  if (!KeltActive() || (flags & O_TMPFILE) == O_TMPFILE)
    return;
  char path[KELT_NAME_MAX];
  if (!KeltResolve(dirfd, name, 0, path))
    return;
  if (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) {
    KeltRecord('W', path);
    return;
  }
  if (fd < 0 && error == ENOENT) {
    KeltRecord('A', path);
    return;
  }
  /* A descriptor opened with O_PATH reads nothing; directories are not
   * inputs of their own. */
  const int regular = IsRegular(AT_FDCWD, path, fd, 1);
  if (regular < 0)
    KeltRecord('A', path);
  else if (regular > 0 && !(flags & O_PATH))
    KeltRecord('R', path);
}

static void OnLookUp(int dirfd, const char* name, long rc, int error) {
  if (rc >= 0 || !KeltIsAbsent(error) || !KeltActive())
    return;
  char path[KELT_NAME_MAX];
  if (KeltResolve(dirfd, name, 0, path))
    KeltRecord('A', path);
}

static void OnWrite(int dirfd, const char* name) {
  char path[KELT_NAME_MAX];
  if (KeltActive() && KeltResolve(dirfd, name, 0, path))
    KeltRecord('W', path);
}

/* Making a directory that is there already changes nothing, and tools
 * make their output directories on every run. */
static void OnMkdir(int dirfd, const char* name, int rc, int error) {
  char path[KELT_NAME_MAX];
  if (!KeltActive() || (rc < 0 && error == EEXIST) ||
      !KeltResolve(dirfd, name, 0, path))
    return;
  if (rc == 0 || IsRegular(AT_FDCWD, path, -1, 0) < 0)
    KeltRecord('W', path);
}

static int FlagsOfMode(const char* mode) {
  return strpbrk(mode, "wa+") != NULL ? O_WRONLY : O_RDONLY;
}

/* Calls a wrapped function, keeps its errno, and records by `after`. */
#define PASS(type, call, after)                                                \
  type const result = call;                                                    \
  const int error = errno;                                                     \
  after;                                                                       \
  errno = error;                                                               \
  return result

static mode_t ModeArg(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
}

#define OPEN_WRAPPER(name)                                                     \
  KELT_EXPORT int name(const char* path, int flags, ...) {                     \
    KELT_REAL(name);                                                           \
    va_list args;                                                              \
    va_start(args, flags);                                                     \
    const mode_t mode = ModeArg(flags, args);                                  \
    va_end(args);                                                              \
    PASS(int, real(path, flags, mode),                                         \
         OnOpen(AT_FDCWD, path, flags, result, error));                        \
  }
OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)

#define OPENAT_WRAPPER(name)                                                   \
  KELT_EXPORT int name(int dirfd, const char* path, int flags, ...) {          \
    KELT_REAL(name);                                                           \
    va_list args;                                                              \
    va_start(args, flags);                                                     \
    const mode_t mode = ModeArg(flags, args);                                  \
    va_end(args);                                                              \
    PASS(int, real(dirfd, path, flags, mode),                                  \
         OnOpen(dirfd, path, flags, result, error));                           \
  }
OPENAT_WRAPPER(openat)
OPENAT_WRAPPER(openat64)

#define OPEN2_WRAPPER(name)                                                    \
  KELT_EXPORT int name(const char* path, int flags) {                          \
    KELT_REAL(name);                                                           \
    PASS(int, real(path, flags),                                               \
         OnOpen(AT_FDCWD, path, flags, result, error));                        \
  }
OPEN2_WRAPPER(__open_2)
OPEN2_WRAPPER(__open64_2)

#define OPENAT2_WRAPPER(name)                                                  \
  KELT_EXPORT int name(int dirfd, const char* path, int flags) {               \
    KELT_REAL(name);                                                           \
    PASS(int, real(dirfd, path, flags),                                        \
         OnOpen(dirfd, path, flags, result, error));                           \
  }
OPENAT2_WRAPPER(__openat_2)
OPENAT2_WRAPPER(__openat64_2)

#define CREAT_WRAPPER(name)                                                    \
  KELT_EXPORT int name(const char* path, mode_t mode) {                        \
    KELT_REAL(name);                                                           \
    PASS(int, real(path, mode), OnWrite(AT_FDCWD, path));                      \
  }
CREAT_WRAPPER(creat)
CREAT_WRAPPER(creat64)

#define FOPEN_WRAPPER(name)                                                    \
  KELT_EXPORT FILE* name(const char* path, const char* mode) {                 \
    KELT_REAL(name);                                                           \
    PASS(FILE*, real(path, mode),                                              \
         OnOpen(AT_FDCWD, path, FlagsOfMode(mode),                             \
                result != NULL ? fileno(result) : -1, error));                 \
  }
FOPEN_WRAPPER(fopen)
FOPEN_WRAPPER(fopen64)

#define FREOPEN_WRAPPER(name)                                                  \
  KELT_EXPORT FILE* name(const char* path, const char* mode, FILE* stream) {   \
    KELT_REAL(name);                                                           \
    PASS(FILE*, real(path, mode, stream),                                      \
         if (path != NULL)                                                     \
             OnOpen(AT_FDCWD, path, FlagsOfMode(mode),                         \
                    result != NULL ? fileno(result) : -1, error));             \
  }
FREOPEN_WRAPPER(freopen)
FREOPEN_WRAPPER(freopen64)

/* An open directory is no input; a name that is not one may be a file. */
KELT_EXPORT DIR* opendir(const char* path) {
  KELT_REAL(opendir);
  PASS(DIR*, real(path),
       if (result == NULL)
           OnOpen(AT_FDCWD, path, O_RDONLY | O_DIRECTORY, -1, error));
}

#define LOOKUP_WRAPPER(name, type)                                             \
  KELT_EXPORT int name(const char* path, type* st) {                           \
    KELT_REAL(name);                                                           \
    PASS(int, real(path, st), OnLookUp(AT_FDCWD, path, result, error));        \
  }
LOOKUP_WRAPPER(stat, struct stat)
LOOKUP_WRAPPER(stat64, struct stat64)
LOOKUP_WRAPPER(lstat, struct stat)
LOOKUP_WRAPPER(lstat64, struct stat64)

#define XSTAT_WRAPPER(name, type)                                              \
  KELT_EXPORT int name(int version, const char* path, type* st) {              \
    KELT_REAL(name);                                                           \
    PASS(int, real(version, path, st),                                         \
         OnLookUp(AT_FDCWD, path, result, error));                             \
  }
XSTAT_WRAPPER(__xstat, struct stat)
XSTAT_WRAPPER(__xstat64, struct stat64)
XSTAT_WRAPPER(__lxstat, struct stat)
XSTAT_WRAPPER(__lxstat64, struct stat64)

#define STATAT_WRAPPER(name, type)                                             \
  KELT_EXPORT int name(int dirfd, const char* path, type* st, int flags) {     \
    KELT_REAL(name);                                                           \
    PASS(int, real(dirfd, path, st, flags),                                    \
         OnLookUp(dirfd, path, result, error));                                \
  }
STATAT_WRAPPER(fstatat, struct stat)
STATAT_WRAPPER(fstatat64, struct stat64)

#define FXSTATAT_WRAPPER(name, type)                                           \
  KELT_EXPORT int name(int version, int dirfd, const char* path, type* st,     \
                       int flags) {                                            \
    KELT_REAL(name);                                                           \
    PASS(int, real(version, dirfd, path, st, flags),                           \
         OnLookUp(dirfd, path, result, error));                                \
  }
FXSTATAT_WRAPPER(__fxstatat, struct stat)
FXSTATAT_WRAPPER(__fxstatat64, struct stat64)

KELT_EXPORT int statx(int dirfd, const char* path, int flags, unsigned mask,
                      struct statx* st) {
  KELT_REAL(statx);
  PASS(int, real(dirfd, path, flags, mask, st),
       OnLookUp(dirfd, path, result, error));
}

KELT_EXPORT int access(const char* path, int mode) {
  KELT_REAL(access);
  PASS(int, real(path, mode), OnLookUp(AT_FDCWD, path, result, error));
}

KELT_EXPORT int faccessat(int dirfd, const char* path, int mode, int flags) {
  KELT_REAL(faccessat);
  PASS(int, real(dirfd, path, mode, flags),
       OnLookUp(dirfd, path, result, error));
}

KELT_EXPORT ssize_t readlink(const char* path, char* buffer, size_t size) {
  KELT_REAL(readlink);
  PASS(ssize_t, real(path, buffer, size),
       OnLookUp(AT_FDCWD, path, result, error));
}

KELT_EXPORT ssize_t readlinkat(int dirfd, const char* path, char* buffer,
                               size_t size) {
  KELT_REAL(readlinkat);
  PASS(ssize_t, real(dirfd, path, buffer, size),
       OnLookUp(dirfd, path, result, error));
}

KELT_EXPORT ssize_t __readlink_chk(const char* path, char* buffer, size_t size,
                                   size_t room) {
  KELT_REAL(__readlink_chk);
  PASS(ssize_t, real(path, buffer, size, room),
       OnLookUp(AT_FDCWD, path, result, error));
}

KELT_EXPORT ssize_t __readlinkat_chk(int dirfd, const char* path, char* buffer,
                                     size_t size, size_t room) {
  KELT_REAL(__readlinkat_chk);
  PASS(ssize_t, real(dirfd, path, buffer, size, room),
       OnLookUp(dirfd, path, result, error));
}

#define WRITE_WRAPPER(name)                                                    \
  KELT_EXPORT int name(const char* path) {                                     \
    KELT_REAL(name);                                                           \
    PASS(int, real(path), OnWrite(AT_FDCWD, path));                            \
  }
WRITE_WRAPPER(unlink)
WRITE_WRAPPER(rmdir)
WRITE_WRAPPER(remove)

#define TRUNCATE_WRAPPER(name)                                                 \
  KELT_EXPORT int name(const char* path, off_t length) {                       \
    KELT_REAL(name);                                                           \
    PASS(int, real(path, length), OnWrite(AT_FDCWD, path));                    \
  }
TRUNCATE_WRAPPER(truncate)
TRUNCATE_WRAPPER(truncate64)

KELT_EXPORT int unlinkat(int dirfd, const char* path, int flags) {
  KELT_REAL(unlinkat);
  PASS(int, real(dirfd, path, flags), OnWrite(dirfd, path));
}

KELT_EXPORT int rename(const char* from, const char* to) {
  KELT_REAL(rename);
  PASS(int, real(from, to), OnWrite(AT_FDCWD, from); OnWrite(AT_FDCWD, to));
}

KELT_EXPORT int renameat(int fromfd, const char* from, int tofd,
                         const char* to) {
  KELT_REAL(renameat);
  PASS(int, real(fromfd, from, tofd, to), OnWrite(fromfd, from);
       OnWrite(tofd, to));
}

KELT_EXPORT int renameat2(int fromfd, const char* from, int tofd,
                          const char* to, unsigned flags) {
  KELT_REAL(renameat2);
  PASS(int, real(fromfd, from, tofd, to, flags), OnWrite(fromfd, from);
       OnWrite(tofd, to));
}

/* A link or symbolic link writes its new name only. */
KELT_EXPORT int link(const char* from, const char* to) {
  KELT_REAL(link);
  PASS(int, real(from, to), OnWrite(AT_FDCWD, to));
}

KELT_EXPORT int linkat(int fromfd, const char* from, int tofd, const char* to,
                       int flags) {
  KELT_REAL(linkat);
  PASS(int, real(fromfd, from, tofd, to, flags), OnWrite(tofd, to));
}

KELT_EXPORT int symlink(const char* target, const char* to) {
  KELT_REAL(symlink);
  PASS(int, real(target, to), OnWrite(AT_FDCWD, to));
}

KELT_EXPORT int symlinkat(const char* target, int tofd, const char* to) {
  KELT_REAL(symlinkat);
  PASS(int, real(target, tofd, to), OnWrite(tofd, to));
}

KELT_EXPORT int mkdir(const char* path, mode_t mode) {
  KELT_REAL(mkdir);
  PASS(int, real(path, mode), OnMkdir(AT_FDCWD, path, result, error));
}

KELT_EXPORT int mkdirat(int dirfd, const char* path, mode_t mode) {
  KELT_REAL(mkdirat);
  PASS(int, real(dirfd, path, mode), OnMkdir(dirfd, path, result, error));
}

KELT_EXPORT int chdir(const char* path) {
  KELT_REAL(chdir);
  PASS(int, real(path), if (result == 0) KeltCwdChanged());
}

KELT_EXPORT int fchdir(int fd) {
  KELT_REAL(fchdir);
  PASS(int, real(fd), if (result == 0) KeltCwdChanged());
}
