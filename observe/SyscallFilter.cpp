// The filter as a classic BPF program: the one place that knows this
// machine's call numbers. Each table entry is a compare and a return; the
// stat calls that glibc's fstat makes on an open descriptor (an empty name
// with AT_EMPTY_PATH) pass without a stop, as they name no file.
#include "SyscallFilter.h"

#include <cstddef>
#include <initializer_list>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/seccomp.h>
#include <sys/syscall.h>

#if !defined(__x86_64__)
#error "kelt-observe knows the call numbers of x86_64 only"
#endif

namespace kelt::observe {
namespace {

constexpr std::uint32_t kX32Bit = 0x40000000;

struct Entry {
  std::uint32_t nr;
  FileCall call;
  int emptyPathFlagsArg = -1; // AT_EMPTY_PATH there: no stop
};

// Native calls; x32 calls are the same numbers with kX32Bit, except the
// two exec calls, which x32 has at numbers of their own.
const std::initializer_list<Entry> kX86_64 = {
    {SYS_open, FileCall::Open},
    {SYS_openat, FileCall::OpenAt},
    {SYS_openat2, FileCall::OpenAt2},
    {SYS_creat, FileCall::WriteName},
    {SYS_execve, FileCall::Exec},
    {SYS_execveat, FileCall::ExecAt},
    {520, FileCall::Exec},   // x32 execve
    {545, FileCall::ExecAt}, // x32 execveat
    {SYS_stat, FileCall::Stat},
    {SYS_lstat, FileCall::Lstat},
    {SYS_newfstatat, FileCall::StatAt, 3},
    {SYS_statx, FileCall::Statx, 2},
    {SYS_access, FileCall::Stat},
    {SYS_faccessat, FileCall::AccessAt},
    {SYS_faccessat2, FileCall::AccessAt2},
    {SYS_readlink, FileCall::Lstat},
    {SYS_readlinkat, FileCall::ReadlinkAt},
    {SYS_rename, FileCall::Rename},
    {SYS_renameat, FileCall::RenameAt},
    {SYS_renameat2, FileCall::RenameAt},
    {SYS_unlink, FileCall::WriteName},
    {SYS_unlinkat, FileCall::UnlinkAt},
    {SYS_mkdir, FileCall::Mkdir},
    {SYS_mkdirat, FileCall::MkdirAt},
    {SYS_rmdir, FileCall::WriteName},
    {SYS_truncate, FileCall::WriteName},
    {SYS_link, FileCall::Link},
    {SYS_linkat, FileCall::LinkAt},
    {SYS_symlink, FileCall::Symlink},
    {SYS_symlinkat, FileCall::SymlinkAt},
    {SYS_chdir, FileCall::Chdir},
    {SYS_fchdir, FileCall::Chdir},
};

// The i386 numbers (the kernel's syscall_32.tbl).
const std::initializer_list<Entry> kI386 = {
    {5, FileCall::Open},         {295, FileCall::OpenAt},
    {437, FileCall::OpenAt2},    {8, FileCall::WriteName},
    {11, FileCall::Exec},        {358, FileCall::ExecAt},
    {18, FileCall::Stat},        {106, FileCall::Stat},
    {195, FileCall::Stat},       {84, FileCall::Lstat},
    {107, FileCall::Lstat},      {196, FileCall::Lstat},
    {300, FileCall::StatAt, 3},  {383, FileCall::Statx, 2},
    {33, FileCall::Stat},        {307, FileCall::AccessAt},
    {439, FileCall::AccessAt2},  {85, FileCall::Lstat},
    {305, FileCall::ReadlinkAt}, {38, FileCall::Rename},
    {302, FileCall::RenameAt},   {353, FileCall::RenameAt},
    {10, FileCall::WriteName},   {301, FileCall::UnlinkAt},
    {39, FileCall::Mkdir},       {296, FileCall::MkdirAt},
    {40, FileCall::WriteName},   {92, FileCall::WriteName},
    {193, FileCall::WriteName},  {9, FileCall::Link},
    {303, FileCall::LinkAt},     {83, FileCall::Symlink},
    {304, FileCall::SymlinkAt},  {12, FileCall::Chdir},
    {133, FileCall::Chdir},
};

constexpr std::uint32_t kArchOffset = offsetof(seccomp_data, arch);
constexpr std::uint32_t kNrOffset = offsetof(seccomp_data, nr);

// The low half of a 64-bit argument (little-endian): where flags live.
constexpr std::uint32_t ArgOffset(int i) {
  return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * i);
}

sock_filter Statement(std::uint16_t code, std::uint32_t k) {
  return BPF_STMT(code, k);
}

sock_filter Jump(std::uint16_t code, std::uint32_t k, std::uint8_t jt,
                 std::uint8_t jf) {
  return BPF_JUMP(code, k, jt, jf);
}

std::uint32_t Trace(FileCall call) {
  return SECCOMP_RET_TRACE | static_cast<std::uint32_t>(call);
}

// With the call number loaded: a stop tagged by kind for each entry, else
// through. Every path out of an entry returns, so the number stays loaded
// for the next compare.
void AppendTable(std::vector<sock_filter>& program,
                 std::initializer_list<Entry> table) {
  for (const Entry& e : table) {
    if (e.emptyPathFlagsArg < 0) {
      program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, e.nr, 0, 1));
      program.push_back(Statement(BPF_RET | BPF_K, Trace(e.call)));
      continue;
    }
    program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, e.nr, 0, 4));
    program.push_back(
        Statement(BPF_LD | BPF_W | BPF_ABS, ArgOffset(e.emptyPathFlagsArg)));
    program.push_back(Jump(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1));
    program.push_back(Statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(Statement(BPF_RET | BPF_K, Trace(e.call)));
  }
  program.push_back(Statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
}

} // namespace

std::vector<sock_filter> FileCallFilter() {
  std::vector<sock_filter> native;
  native.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, kNrOffset));
  native.push_back(Statement(BPF_ALU | BPF_AND | BPF_K, ~kX32Bit));
  AppendTable(native, kX86_64);

  std::vector<sock_filter> program;
  program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, kArchOffset));
  program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0,
                         static_cast<std::uint8_t>(native.size())));
  program.insert(program.end(), native.begin(), native.end());
  program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_I386, 1, 0));
  program.push_back(Statement(BPF_RET | BPF_K, Trace(FileCall::Foreign)));
  program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, kNrOffset));
  AppendTable(program, kI386);
  return program;
}

} // namespace kelt::observe
