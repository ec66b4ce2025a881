// The seccomp filter kelt-observe puts on the tool: it stops the tool for
// its tracer (SECCOMP_RET_TRACE) at each call that looks up, opens, runs,
// changes or moves to a file by name, tagged with the kind of call, and lets
// every other call through without a stop, so a tool that computes pays
// nothing.
#pragma once

#include <cstdint>
#include <vector>

#include <linux/filter.h>

namespace kelt::observe {

// What a stopped call is, carried in the filter's return data so the tracer
// needs no table of call numbers. The comment gives the arguments it reads.
enum class FileCall : std::uint16_t {
  Open,       // path, flags
  OpenAt,     // dirfd, path, flags
  OpenAt2,    // dirfd, path, struct open_how*
  WriteName,  // path: creat, unlink, rmdir, truncate
  Exec,       // path
  ExecAt,     // dirfd, path, argv, envp, flags
  Stat,       // path (follows links): stat, access
  Lstat,      // path: lstat, readlink
  StatAt,     // dirfd, path, buf, flags: newfstatat, fstatat64
  Statx,      // dirfd, path, flags
  AccessAt,   // dirfd, path: faccessat
  AccessAt2,  // dirfd, path, mode, flags
  ReadlinkAt, // dirfd, path
  Rename,     // old, new
  RenameAt,   // olddirfd, old, newdirfd, new: renameat, renameat2
  UnlinkAt,   // dirfd, path
  Mkdir,      // path
  MkdirAt,    // dirfd, path
  Link,       // old, new
  LinkAt,     // olddirfd, old, newdirfd, new
  Symlink,    // target, new
  SymlinkAt,  // target, newdirfd, new
  Chdir,      // chdir, fchdir
  Foreign,    // a call of an unknown ABI: stopped, not understood
};

// The filter program for this machine (x86_64, with its i386 and x32 call
// tables, so a 32-bit tool is observed as well).
std::vector<sock_filter> FileCallFilter();

} // namespace kelt::observe
