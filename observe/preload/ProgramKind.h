/* Whether a program can be observed by the preload library: a dynamic
 * x86_64 program of this C library's loader, run without raised
 * privileges (the loader ignores LD_PRELOAD for those), or a script whose
 * interpreter is one. Every other program (static, 32-bit, another loader,
 * set-user-ID, with file capabilities, unreadable) is traced at its file
 * calls instead. Plain C, shared by the library and kelt-observe; it makes
 * its calls directly, so the library's own wrappers never see them.
 */
#ifndef KELT_OBSERVE_PROGRAM_KIND_H
#define KELT_OBSERVE_PROGRAM_KIND_H

#ifdef __cplusplus
extern "C" {
#endif

enum KeltProgramKind {
  KELT_NO_PROGRAM = -1, /* neither ELF nor "#!": exec fails with ENOEXEC */
  KELT_TRACED_PROGRAM = 0,
  KELT_PRELOADABLE_PROGRAM = 1,
};

/* How `path` (relative to `dirfd`, AT_FDCWD for the working directory) is
 * observed. */
enum KeltProgramKind KeltProgramKindOf(int dirfd, const char* path);

#ifdef __cplusplus
}
#endif

#endif
