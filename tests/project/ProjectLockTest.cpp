// The project lock: what its file says, when its owner counts as gone, and
// what a lock that cannot be judged from here tells the user.
#include "project/ProjectLock.h"
#include "project/ProjectLockFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace kelt::flow {
namespace {

namespace fs = std::filesystem;

// Whole owners are compared, so a field the parser loses, swaps or invents fails the test. Fields
// that a shorter lock lacks must come back as LockOwner's defaults.
TEST(LockFileText, ReadsBackWhatItWritesAndTheLocksOfOld) {
  LockOwner owner;
  owner.pid = 4242;
  owner.program = "kelt";
  owner.host = "bench7";
  owner.machineId = "0123abcd";
  owner.bootId = "b00t";
  owner.startTicks = 987654;
  // The format is one field per line, so a raw newline here would be read as the start of another
  // field. The percent sign needs the same care, since the parser takes it as the start of an
  // escape and refuses "%zz" below.
  owner.project = "/p/with %, a\nnewline";
  EXPECT_EQ(ParseLockFile(FormatLockFile(owner)), owner);
  // Earlier versions read the first lines as they always did.
  EXPECT_EQ(
      FormatLockFile(owner).rfind("4242\nkelt\nbench7\n0123abcd\nb00t\n", 0),
      0u);

  // What Qt's lock file wrote: three lines, or five.
  LockOwner old;
  old.pid = 77;
  old.program = "kelt";
  old.host = "bench7";
  EXPECT_EQ(ParseLockFile("77\nkelt\nbench7\n"), old);
  old.machineId = "m";
  old.bootId = "b";
  EXPECT_EQ(ParseLockFile("77\nkelt\nbench7\nm\nb\n"), old);
  // A line a later version adds is passed over.
  EXPECT_EQ(ParseLockFile("77\nkelt\nbench7\nm\nb\nlater=1\n"), old);

  // Refused whole, never read in part. "77\nkelt\nbench" has three fields but no final newline, so
  // it may be cut short and "bench" may be half a host name. The numbers 0, -5 and 12ab are no
  // process ids, and a start or project that is present but malformed spoils the lock, unlike an
  // unknown line.
  for (const std::string& bytes :
       {std::string(), std::string("\n"), std::string("77"),
        std::string("77\nkelt\nbench"), std::string("0\nkelt\n"),
        std::string("-5\nkelt\n"), std::string("12ab\nkelt\n"),
        std::string("77\nkelt\nh\nm\nb\nstart=x\n"),
        std::string("77\nkelt\nh\nm\nb\nproject=%zz\n"),
        std::string("\x89PNG\r\n\x1a\n", 8)})
    EXPECT_FALSE(ParseLockFile(bytes)) << bytes;
}

// A machine of fixed processes: 100 started at tick 500 runs kelt, 200 runs
// with a start that cannot be read, every other number is free.
LockHere Machine() {
  LockHere here;
  here.host = "bench7";
  here.machineId = "m1";
  here.bootId = "boot1";
  here.process = [](std::int64_t pid) {
    ProcessSeen seen;
    seen.runs = pid == 100 || pid == 200;
    if (pid == 100)
      seen.startTicks = 500;
    return seen;
  };
  // An empty name means the program cannot be told, which is the answer for 200 although it runs.
  here.program = [](std::int64_t pid) {
    return pid == 100 ? std::string("kelt") : std::string();
  };
  here.sameProject = [](const std::string& d) { return d == "/p"; };
  return here;
}

struct OwnerRow {
  const char* name;
  LockOwner owner;
  OwnerState state;
};

// gtest finds this by argument lookup and prints the row's name in a failure, not the bytes of the
// struct.
void PrintTo(const OwnerRow& row, std::ostream* os) {
  *os << row.name;
}

// Without a start this is a lock of the old form, which carries no project either, so both are
// left empty together.
LockOwner Owner(std::int64_t pid, std::optional<std::uint64_t> start) {
  LockOwner owner;
  owner.pid = pid;
  owner.program = "kelt";
  owner.host = "bench7";
  owner.machineId = "m1";
  owner.bootId = "boot1";
  owner.startTicks = start;
  owner.project = start ? "/p" : "";
  return owner;
}

// Takes the owner by value and returns the changed copy, so a row can say in one expression how it
// differs from a plain owner.
template <typename F> LockOwner With(LockOwner owner, F change) {
  change(owner);
  return owner;
}

class Owners : public ::testing::TestWithParam<OwnerRow> {};

TEST_P(Owners, AreGoneOnlyWhenThisMachineProvesIt) {
  EXPECT_EQ(JudgeOwner(GetParam().owner, Machine()), GetParam().state);
}

// Doubt keeps the lock. Process 100 started at 500, so a lock saying 499 belongs to an earlier
// process with that number and is Gone. For 200 the recorded 1 has nothing to be compared with, so
// the owner counts as Running. Locks without a start are judged by the program name instead.
INSTANTIATE_TEST_SUITE_P(
    Locks, Owners,
    ::testing::Values(
        OwnerRow{"LiveOwner", Owner(100, 500), OwnerState::Running},
        OwnerRow{"Ended", Owner(300, 500), OwnerState::Gone},
        OwnerRow{"NumberTakenByAnotherProcess", Owner(100, 499),
                 OwnerState::Gone},
        OwnerRow{"StartThatCannotBeRead", Owner(200, 1), OwnerState::Running},
        OwnerRow{"CopiedWithAnotherProject",
                 With(Owner(100, 500), [](LockOwner& o) { o.project = "/q"; }),
                 OwnerState::Gone},
        OwnerRow{
            "BeforeTheLastBoot",
            With(Owner(100, 500), [](LockOwner& o) { o.bootId = "boot0"; }),
            OwnerState::Gone},
        OwnerRow{"AnotherMachine",
                 With(Owner(300, 500),
                      [](LockOwner& o) {
                        // Number 300 is free on this machine, but that proves nothing about a
                        // process on another one.
                        o.host = "far";
                        o.machineId = "m2";
                      }),
                 OwnerState::Elsewhere},
        OwnerRow{"AnotherHostOfOldAndDead",
                 With(Owner(300, std::nullopt),
                      [](LockOwner& o) {
                        // With neither id in the lock, the host name alone tells that it comes
                        // from elsewhere.
                        o.host = "far";
                        o.machineId.clear();
                        o.bootId.clear();
                      }),
                 OwnerState::Elsewhere},
        OwnerRow{"RenamedHostSameMachine",
                 With(Owner(300, 500), [](LockOwner& o) { o.host = "old"; }),
                 OwnerState::Gone},
        OwnerRow{
            "SameHostNameOtherMachine",
            With(Owner(300, 500), [](LockOwner& o) { o.machineId = "m2"; }),
            OwnerState::Elsewhere},
        OwnerRow{"OldLockOfARunningKelt", Owner(100, std::nullopt),
                 OwnerState::Running},
        OwnerRow{"OldLockWhoseNumberRunsAnotherProgram",
                 With(Owner(100, std::nullopt),
                      [](LockOwner& o) { o.program = "/opt/qbuild"; }),
                 OwnerState::Gone},
        OwnerRow{"OldLockOfAProgramThatCannotBeSeen",
                 With(Owner(200, std::nullopt),
                      [](LockOwner& o) { o.program = "kelt"; }),
                 OwnerState::Running}),
    [](const ::testing::TestParamInfo<OwnerRow>& row) {
      // This becomes part of the test's name, so row names must be unique and hold only letters,
      // digits or underscores.
      return std::string(row.param.name);
    });

// A process of this machine that has ended, reaped.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  // The child leaves by _exit, so it neither runs the exit handlers nor flushes the buffered
  // output it copied from the test program.
  if (child == 0)
    ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // Reaping comes first because a zombie still occupies its number and could be seen as a process.
  return child;
}

// A running process that is not the owner (a sleeping child), ended with
// the test.
class OtherProcess {
public:
  OtherProcess() : m_pid(::fork()) {
    if (m_pid == 0) {
      ::pause();
      ::_exit(0);
    }
  }
  ~OtherProcess() {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  pid_t Pid() const { return m_pid; }

private:
  pid_t m_pid;
};

// The lock this process would write, for the project at `dir`.
LockOwner This(const std::string& dir) {
  // Must match field for field what ProjectLock writes, as the takeover test compares the two.
  LockOwner me;
  me.pid = ::getpid();
  me.program = QFileInfo(QCoreApplication::applicationFilePath())
                   .fileName()
                   .toStdString();
  me.host = QSysInfo::machineHostName().toStdString();
  me.machineId = QSysInfo::machineUniqueId().toStdString();
  me.bootId = QSysInfo::bootUniqueId().toStdString();
  me.startTicks = SeeProcess(me.pid).startTicks;
  // The path is resolved, so a temporary directory reached through a symbolic link still compares
  // equal.
  me.project = fs::canonical(dir).string();
  return me;
}

// Sets the file's last write a minute back. An empty lock counts as left over only when its last
// write is not recent; a fresh one may still be in the middle of being written.
void Old(const std::string& path) {
  fs::last_write_time(path, fs::file_time_type::clock::now() -
                                std::chrono::minutes(1));
}

struct LockRow {
  const char* name;
  // Makes the lock file at the path, for the project directory.
  void (*prepare)(const std::string& path, const std::string& project);
  bool takenOver;
  // What the wait line says besides the holder (empty: nothing more).
  const char* wayOut;
};

void PrintTo(const LockRow& row, std::ostream* os) {
  *os << row.name;
}

// The stream is a temporary, closed at the end of the statement, so the bytes are on file before
// Old() changes the time.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

const LockRow kLocks[] = {
    {"EmptyLeftOver",
     [](const std::string& path, const std::string&) {
       Write(path, "");
       Old(path);
     },
     true, ""},
    {"RandomBytesLeftOver",
     [](const std::string& path, const std::string&) {
       Write(path, std::string("\x13\xfe\x00garbage\x7f", 11));
       // The length is given because the bytes include a zero, where a plain literal would end
       // after two.
       Old(path);
     },
     true, ""},
    {"EmptyBeingWritten",
     [](const std::string& path, const std::string&) { Write(path, ""); },
     false, "names no owner; it is taken over when no one writes it"},
    {"Directory",
     [](const std::string& path, const std::string&) {
       fs::create_directory(path);
     },
     false, "is a directory, not KELT's lock: remove it"},
    {"AnotherHostsDeadProcess",
     [](const std::string& path, const std::string&) {
       Write(path, "999999\nkelt\nfar-away-host\n");
     },
     false, "if no KELT runs on far-away-host any more, delete the lock"},
    {"EndedOwnerOfOld",
     [](const std::string& path, const std::string&) {
       Write(path, std::to_string(EndedProcess()) + "\nkelt\n" +
                       QSysInfo::machineHostName().toStdString() + "\n");
     },
     true, ""},
    {"NumberTakenByAnUnrelatedKelt",
     [](const std::string& path, const std::string& project) {
       // Static, because the process must still run when the lock is judged, after this function
       // has returned. A local one would be killed here and the row would only repeat the case of
       // an ended owner.
       static OtherProcess other;
       LockOwner owner = This(project);
       owner.pid = other.Pid();
       // Its owner started at another time than the process with its number.
       owner.startTicks = *SeeProcess(other.Pid()).startTicks + 1;
       Write(path, FormatLockFile(owner));
     },
     true, ""},
    {"CopiedFromAProjectWhereItsOwnerRuns",
     [](const std::string& path, const std::string&) {
       // Process, start and machine are all those of this running test; only the project differs,
       // and that alone makes the lock void.
       LockOwner owner = This(fs::temp_directory_path().string());
       Write(path, FormatLockFile(owner));
     },
     true, ""},
    {"LiveOwner",
     [](const std::string& path, const std::string& project) {
       Write(path, FormatLockFile(This(project)));
     },
     false, ""},
    {"LiveOwnerOfOld",
     [](const std::string& path, const std::string&) {
       // The directory only serves to fill the owner; the five lines written below hold no project
       // and no start.
       const LockOwner me = This(fs::temp_directory_path().string());
       Write(path, std::to_string(me.pid) + "\n" + me.program + "\n" + me.host +
                       "\n" + me.machineId + "\n" + me.bootId + "\n");
     },
     false, ""},
};

class LockFiles : public ::testing::TestWithParam<LockRow> {};

TEST_P(LockFiles, AreTakenOverWhenTheirOwnerIsProvablyGoneElseNamed) {
  kelt::test::TempDir dir;
  const std::string path = dir / kProjectLockFileName;
  GetParam().prepare(path, dir.Path());
  {
    const ProjectLock lock(dir.Path());
    EXPECT_TRUE(lock.Problem().empty()) << lock.Problem();
    // Held at once or not at all: the constructor tries the lock without waiting.
    EXPECT_EQ(lock.Held(), GetParam().takenOver) << ProjectWaitText(lock);
    if (lock.Held()) {
      // Ours now, saying so in full.
      std::ifstream in(path, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      EXPECT_EQ(ParseLockFile(bytes), This(dir.Path()));
    } else {
      const std::string line = ProjectWaitText(lock);
      const std::string way = GetParam().wayOut;
      if (way.empty()) {
        // An empty text would be found in any line, so the way out itself is checked.
        EXPECT_TRUE(lock.WayOut().empty()) << line;
      } else {
        EXPECT_NE(line.find(way), std::string::npos) << line;
        EXPECT_NE(line.find(path), std::string::npos) << line;
        EXPECT_NE(ProjectBusyText(lock).find(path), std::string::npos)
            << ProjectBusyText(lock);
      }
    }
  }
  // A lock taken over goes with its run; one that was not stays as it was.
  EXPECT_EQ(fs::exists(path), !GetParam().takenOver);
}

INSTANTIATE_TEST_SUITE_P(Files, LockFiles, ::testing::ValuesIn(kLocks),
                         [](const ::testing::TestParamInfo<LockRow>& row) {
                           return std::string(row.param.name);
                         });

TEST(LockWait, EndsWhenWhatBlocksItIsRemoved) {
  kelt::test::TempDir dir;
  const std::string path = dir / kProjectLockFileName;
  fs::create_directory(path);
  ProjectLock lock(dir.Path());
  ASSERT_FALSE(lock.Held());
  // The way out the line names, taken while the run waits.
  QTimer::singleShot(0, [&] { fs::remove(path); });
  // The timer fires only if Wait() runs the event loop; otherwise the directory would stay and
  // block the lock.
  EXPECT_TRUE(lock.Wait());
  EXPECT_TRUE(lock.Held());
}

} // namespace
} // namespace kelt::flow
