/* Reading enough of a program file to tell how it can be observed: the
 * "#!" line of a script, or an ELF header and its program headers. */
#define _GNU_SOURCE
#include "ProgramKind.h"

#include <elf.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

/* The loader the library is built for; a program of another loader (or
 * another C library) cannot load it. */
static const char kLoader[] = "ld-linux-x86-64.so.2";

static long Pread(int fd, void* buffer, unsigned long size, long offset) {
  return syscall(SYS_pread64, fd, buffer, size, offset);
}

static int ElfPreloadable(int fd, const unsigned char* head, long n) {
  Elf64_Ehdr header;
  if (n < (long)sizeof header)
    return 0;
  memcpy(&header, head, sizeof header);
  if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_machine != EM_X86_64 ||
      header.e_phentsize < sizeof(Elf64_Phdr))
    return 0;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr program;
    const long at = (long)(header.e_phoff + (Elf64_Off)i * header.e_phentsize);
    if (Pread(fd, &program, sizeof program, at) != (long)sizeof program)
      return 0;
    if (program.p_type != PT_INTERP)
      continue;
    char loader[256];
    if (program.p_filesz == 0 || program.p_filesz > sizeof loader)
      return 0;
    if (Pread(fd, loader, program.p_filesz, (long)program.p_offset) !=
        (long)program.p_filesz)
      return 0;
    loader[program.p_filesz - 1] = '\0';
    const char* base = strrchr(loader, '/');
    return strcmp(base != NULL ? base + 1 : loader, kLoader) == 0;
  }
  return 0; /* no loader: a static program */
}

static enum KeltProgramKind KindOf(int dirfd, const char* path, int depth) {
  const int fd = (int)syscall(SYS_openat, dirfd, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return KELT_TRACED_PROGRAM; /* run-only: the tracer needs no reading */
  enum KeltProgramKind kind = KELT_TRACED_PROGRAM;
  struct stat st;
  unsigned char head[256];
  long n = -1; /* not read: a program only the tracer can follow */
  if (syscall(SYS_fstat, fd, &st) == 0 && S_ISREG(st.st_mode) &&
      !(st.st_mode & (S_ISUID | S_ISGID)) &&
      syscall(SYS_fgetxattr, fd, "security.capability", NULL, 0) < 0)
    n = Pread(fd, head, sizeof head - 1, 0);
  if (n >= 2 && head[0] == '#' && head[1] == '!') {
    /* The interpreter, up to the first blank or line end. */
    head[n] = '\0';
    char* name = (char*)head + 2;
    while (*name == ' ' || *name == '\t')
      ++name;
    char* end = name;
    while (*end != '\0' && *end != ' ' && *end != '\t' && *end != '\n')
      ++end;
    const int whole = *end != '\0';
    *end = '\0';
    if (whole && *name != '\0' && depth < 4) {
      syscall(SYS_close, fd);
      return KindOf(AT_FDCWD, name, depth + 1);
    }
  } else if (n >= SELFMAG && memcmp(head, ELFMAG, SELFMAG) == 0) {
    kind = ElfPreloadable(fd, head, n) ? KELT_PRELOADABLE_PROGRAM
                                       : KELT_TRACED_PROGRAM;
  } else if (n >= 0) {
    kind = KELT_NO_PROGRAM;
  }
  syscall(SYS_close, fd);
  return kind;
}

enum KeltProgramKind KeltProgramKindOf(int dirfd, const char* path) {
  return KindOf(dirfd, path, 0);
}
