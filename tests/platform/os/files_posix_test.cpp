#include "platform/os/files_posix.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/os/posix_calls.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// The real calls, one kind of them failing: after `after` good calls, the
// next `times` fail with `errnoValue`. A failing write may first put
// `partial` bytes on the disk, as the kernel does when the disk fills in the
// middle of a write; a write failing with errno 0 puts nothing and returns 0.
class FaultyCalls : public PosixCalls {
 public:
  enum Call { kNone, kLstat, kOpen, kWrite, kFsync, kClose, kRename };
  explicit FaultyCalls(Call call = kNone, int error = 0) : fails(call), errnoValue(error) {}
  Call fails;
  int errnoValue;
  int after = 0;
  int times = 1 << 30;
  size_t partial = 0;

  int Lstat(const char* path, struct stat* st) override {
    return Fail(kLstat) ? -1 : PosixCalls::Lstat(path, st);
  }
  int Open(const char* path, int flags, mode_t mode) override {
    return Fail(kOpen) ? -1 : PosixCalls::Open(path, flags, mode);
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    if (fails == kWrite && seen_ >= after && partial > 0 && !partialDone_) {
      partialDone_ = true;
      return PosixCalls::Write(fd, data, std::min(partial, size));
    }
    if (!Fail(kWrite)) return PosixCalls::Write(fd, data, size);
    return errnoValue == 0 ? 0 : -1;
  }
  int Fsync(int fd) override { return Fail(kFsync) ? -1 : PosixCalls::Fsync(fd); }
  int Close(int fd) override {
    // The descriptor goes even when close reports a failure.
    int result = PosixCalls::Close(fd);
    return Fail(kClose) ? -1 : result;
  }
  int Rename(const char* from, const char* to) override {
    return Fail(kRename) ? -1 : PosixCalls::Rename(from, to);
  }

 private:
  bool Fail(Call call) {
    if (call != fails || seen_++ < after || failed_ >= times) return false;
    ++failed_;
    errno = errnoValue;
    return true;
  }
  int seen_ = 0;
  int failed_ = 0;
  bool partialDone_ = false;
};

// One call failing with an errno, and the code the program must give for it.
struct CallFailure {
  const char* what;
  FaultyCalls::Call call;
  int errnoValue;
  int code;
};

int CodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RuntimeError& error) {
    return error.code;
  }
  return 0;
}

int CreateCode(const std::string& name) {
  PosixFileSystem files;
  return CodeOf([&] { files.Create(name); });
}

void Put(const test::TempDir& dir, const std::string& name, const std::string& bytes,
         fs::perms rights = fs::perms::owner_read | fs::perms::owner_write) {
  FILE* file = std::fopen(dir.File(name).c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs(bytes.c_str(), file);
  std::fclose(file);
  fs::permissions(dir.File(name), rights);
}

// Every name in the directory: no file made on the way may stay behind.
std::set<std::string> Entries(const test::TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct stat Lstat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(PosixFiles, CreationFailuresCarryTheirCodes) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "sub");
  EXPECT_EQ(CreateCode(dir.File("missing/NAME.SCR")), 76);
  EXPECT_EQ(CreateCode(dir.File(std::string(300, 'N') + ".SCR")), 53);
  EXPECT_EQ(CreateCode(dir.File("sub")), 75);
  EXPECT_EQ(CreateCode(""), 53);
  // DOS paths: the drive letter is just a directory that is not there.
  EXPECT_EQ(CreateCode(dir.File("C:\\TELIX\\MYBOARD.SCR")), 76);
  EXPECT_EQ(CreateCode(dir.File("missing\\NAME.SCR")), 76);
  EXPECT_EQ(Entries(dir), std::set<std::string>{"sub"});
}

TEST(PosixFiles, ABackslashSeparatesDirectories) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "SUB");
  PosixFileSystem files;
  auto file = files.Create(dir.File("SUB\\MYBOARD.SCR"));
  file->WriteLine("CLEAR");
  file->Close();
  EXPECT_EQ(dir.Read("SUB/MYBOARD.SCR"), "CLEAR\r\n");
  EXPECT_EQ(Entries(dir), std::set<std::string>{"SUB"});
}

TEST(PosixFiles, WritesWholeLinesWithCrLfAndOwnerOnlyRights) {
  test::TempDir dir;
  std::string name = dir.File("BOARD.SCR");
  // An older file with wider rights, with a second name elsewhere: it is
  // replaced, not written over, so its other name keeps what it held.
  Put(dir, "BOARD.SCR", "old contents that must go\n", fs::perms(0644));
  fs::create_hard_link(name, dir.path() / "OTHER");
  PosixFileSystem files;
  auto file = files.Create(name);
  file->WriteLine("timeout 180 failed");
  // Each line is on disk as soon as it is written.
  EXPECT_EQ(dir.Read("BOARD.SCR"), "timeout 180 failed\r\n");
  file->WriteLine(" ");
  file->Close();
  file->Close();
  EXPECT_EQ(dir.Read("BOARD.SCR"), "timeout 180 failed\r\n \r\n");
  EXPECT_EQ(dir.Read("OTHER"), "old contents that must go\n");
  struct stat st = Lstat(name);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"BOARD.SCR", "OTHER"}));
}

TEST(PosixFiles, ANarrowUmaskStillLeavesTheOwnerReadingAndWriting) {
  test::TempDir dir;
  mode_t old = ::umask(0277);
  PosixFileSystem files;
  files.Create(dir.File("A.SCR"))->Close();
  ::umask(old);
  EXPECT_EQ(Lstat(dir.File("A.SCR")).st_mode & 07777, 0600u);
}

// What may stand at the name: a script replaces a writable regular file only;
// the report, which takes its name by a rename, anything but a directory or a
// read-only file. A refusal (75) leaves the thing exactly as it was.
TEST(PosixFiles, WhatStandsAtTheNameIsNeverOpenedOrFollowed) {
  struct Case {
    const char* what;
    std::function<bool(const test::TempDir&, const std::string&)> make;  // false: not here
    bool reportReplacesIt;
  };
  const auto link = [](const char* target) {
    return [target](const test::TempDir& dir, const std::string& name) {
      fs::create_symlink(target, dir.path() / name);
      return true;
    };
  };
  const Case cases[] = {
      {"link to the caller's file", link("notes.txt"), true},
      {"dangling link", link("nowhere.txt"), true},
      {"link to a device", link("/dev/null"), true},
      {"FIFO",
       [](const test::TempDir& dir, const std::string& name) {
         return ::mkfifo(dir.File(name).c_str(), 0666) == 0;
       },
       true},
      {"socket",
       [](const test::TempDir& dir, const std::string& name) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::string path = dir.File(name);
         if (path.size() >= sizeof address.sun_path) return false;
         path.copy(address.sun_path, path.size());
         int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         bool made = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         ::close(s);
         return made;
       },
       true},
      {"device node",  // only where the tests may make one (root)
       [](const test::TempDir& dir, const std::string& name) {
         return ::mknod(dir.File(name).c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
       },
       true},
      {"directory",
       [](const test::TempDir& dir, const std::string& name) {
         return fs::create_directory(dir.path() / name);
       },
       false},
      {"read-only file",
       [](const test::TempDir& dir, const std::string& name) {
         Put(dir, name, "keep me\r\n", fs::perms::owner_read | fs::perms::group_read);
         return true;
       },
       false},
  };
  // Should an open slip through, a FIFO would block for ever: end the test instead.
  ::alarm(20);
  for (const Case& c : cases) {
    for (bool whole : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (whole ? ", report" : ", script"));
      test::TempDir dir;
      Put(dir, "notes.txt", "the caller's notes\n");
      if (!c.make(dir, "X")) {
        std::printf("(no %s here)\n", c.what);
        continue;
      }
      const struct stat before = Lstat(dir.File("X"));
      const fs::path target = S_ISLNK(before.st_mode) ? fs::read_symlink(dir.path() / "X") : "";
      PosixFileSystem files;
      int code = CodeOf([&] {
        auto file = whole ? files.CreateWhole(dir.File("X")) : files.Create(dir.File("X"));
        file->WriteLine("the report");
        file->Close();
      });
      EXPECT_EQ(dir.Read("notes.txt"), "the caller's notes\n");
      EXPECT_FALSE(fs::exists(dir.path() / "nowhere.txt"));
      EXPECT_EQ(Entries(dir), (std::set<std::string>{"X", "notes.txt"}));
      const struct stat after = Lstat(dir.File("X"));
      if (whole && c.reportReplacesIt) {
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(S_ISREG(after.st_mode));
        EXPECT_EQ(after.st_mode & 07777, 0600u);
        EXPECT_EQ(dir.Read("X"), "the report\r\n");
        continue;
      }
      EXPECT_EQ(code, 75);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_size, before.st_size);
      EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
      if (S_ISLNK(before.st_mode)) {
        EXPECT_EQ(fs::read_symlink(dir.path() / "X"), target);
      }
      if (S_ISREG(before.st_mode)) {
        EXPECT_EQ(dir.Read("X"), "keep me\r\n");
      }
    }
  }
  ::alarm(0);
}

TEST(PosixFiles, AnotherUsersFileGivesWayToOneOfTheRunningUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  test::TempDir dir;
  Put(dir, "B.SCR", "theirs\n", fs::perms(0666));
  ASSERT_EQ(::chown(dir.File("B.SCR").c_str(), 65534, 65534), 0);
  PosixFileSystem files;
  auto file = files.Create(dir.File("B.SCR"));
  file->WriteLine("send \"secret|\"");
  file->Close();
  struct stat st = Lstat(dir.File("B.SCR"));
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(dir.Read("B.SCR"), "send \"secret|\"\r\n");
}

// The script never ends in a piece of a line: whatever of the failing line
// reached the disk is taken back, and every earlier line stays as written.
TEST(PosixFiles, AWriteThatFailsIsCutBackToTheLastWholeLine) {
  struct Case {
    const char* what;
    int errnoValue;
    size_t partial;
    int code;
  };
  const Case cases[] = {
      {"disk fills in the line", ENOSPC, 5, 61},    {"file too big in the line", EFBIG, 1, 61},
      {"quota at the line's start", EDQUOT, 0, 61}, {"no progress", 0, 3, 61},
      {"device error in the line", EIO, 9, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    FaultyCalls calls(FaultyCalls::kWrite, c.errnoValue);
    calls.after = 2;
    calls.partial = c.partial;
    PosixFileSystem files(calls);
    auto file = files.Create(dir.File("B.SCR"));
    file->WriteLine("timeout 180 failed");
    file->WriteLine("CLEAR");
    EXPECT_EQ(CodeOf([&] { file->WriteLine("waitfor \"tinue\""); }), c.code);
    EXPECT_EQ(dir.Read("B.SCR"), "timeout 180 failed\r\nCLEAR\r\n");
    file->Close();
    EXPECT_EQ(Entries(dir), std::set<std::string>{"B.SCR"});
  }
}

TEST(PosixFiles, AnInterruptedWriteGoesOnWithTheRestOfTheLine) {
  test::TempDir dir;
  FaultyCalls calls(FaultyCalls::kWrite, EINTR);
  calls.partial = 4;
  calls.times = 1;
  PosixFileSystem files(calls);
  auto file = files.Create(dir.File("B.SCR"));
  file->WriteLine("send \"y|\"");
  file->Close();
  EXPECT_EQ(dir.Read("B.SCR"), "send \"y|\"\r\n");
}

// The kernel's own short write: a file-size limit falls inside the third line.
TEST(PosixFiles, AFileSizeLimitCutsTheScriptBackToWholeLines) {
  test::TempDir dir;
  PosixFileSystem files;  // from here a passed limit fails the write instead of killing
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto file = files.Create(dir.File("B.SCR"));
  rlimit limit = old;
  limit.rlim_cur = 50;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const std::string line(18, 'x');  // 20 bytes with its CR LF
  file->WriteLine(line);
  file->WriteLine(line);
  int code = CodeOf([&] { file->WriteLine(line); });
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(code, 61);
  EXPECT_EQ(dir.Read("B.SCR"), line + "\r\n" + line + "\r\n");
}

// A replacement that cannot be made leaves the old file whole: the new one
// is made and named before the old one goes.
TEST(PosixFiles, AReplacementThatFailsLeavesTheOldFileAsItWas) {
  const CallFailure cases[] = {
      {"directory not writable", FaultyCalls::kOpen, EACCES, 75},
      {"read-only disk", FaultyCalls::kOpen, EROFS, 70},
      {"no more files", FaultyCalls::kOpen, EMFILE, 67},
      {"another user's file in a sticky directory", FaultyCalls::kRename, EPERM, 75},
      {"the name cannot be looked at", FaultyCalls::kLstat, EACCES, 75},
  };
  for (const CallFailure& c : cases) {
    for (bool whole : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (whole ? ", report" : ", script"));
      test::TempDir dir;
      Put(dir, "B.SCR", "old\r\n");
      FaultyCalls calls(c.call, c.errnoValue);
      PosixFileSystem files(calls);
      int code = CodeOf([&] {
        auto file = whole ? files.CreateWhole(dir.File("B.SCR")) : files.Create(dir.File("B.SCR"));
        file->WriteLine("new");
        file->Close();
      });
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(dir.Read("B.SCR"), "old\r\n");
      EXPECT_EQ(Entries(dir), std::set<std::string>{"B.SCR"});
    }
  }
}

TEST(PosixFiles, ANameTakenByChanceMovesTheNewFileToTheNextName) {
  test::TempDir dir;
  FaultyCalls calls(FaultyCalls::kOpen, EEXIST);
  calls.times = 3;
  PosixFileSystem files(calls);
  auto file = files.Create(dir.File("B.SCR"));
  file->WriteLine("CLEAR");
  file->Close();
  EXPECT_EQ(dir.Read("B.SCR"), "CLEAR\r\n");
  EXPECT_EQ(Entries(dir), std::set<std::string>{"B.SCR"});
}

TEST(PosixFiles, AWholeFileTakesItsNameOnlyWhenClosed) {
  test::TempDir dir;
  Put(dir, "ZELK30.ERR", "the last report\r\n");
  PosixFileSystem files;
  {
    auto file = files.CreateWhole(dir.File("ZELK30.ERR"));
    file->WriteLine(" ");
    file->WriteLine("            Error:  76  at Line:  10 ");
    EXPECT_EQ(dir.Read("ZELK30.ERR"), "the last report\r\n");
    file->Close();
    file->Close();
  }
  EXPECT_EQ(dir.Read("ZELK30.ERR"), " \r\n            Error:  76  at Line:  10 \r\n");
  EXPECT_EQ(Lstat(dir.File("ZELK30.ERR")).st_mode & 07777, 0600u);
  // One never closed leaves no trace.
  files.CreateWhole(dir.File("ZELK30.ERR"))->WriteLine("half a report");
  EXPECT_EQ(dir.Read("ZELK30.ERR"), " \r\n            Error:  76  at Line:  10 \r\n");
  EXPECT_EQ(Entries(dir), std::set<std::string>{"ZELK30.ERR"});
}

TEST(PosixFiles, AWholeFileThatFailsLeavesTheOldOneAsItWas) {
  const CallFailure cases[] = {
      {"disk full in a line", FaultyCalls::kWrite, ENOSPC, 61},
      {"sync fails", FaultyCalls::kFsync, EIO, 72},
      {"close fails", FaultyCalls::kClose, EIO, 72},
      {"rename refused", FaultyCalls::kRename, EACCES, 75},
  };
  for (const CallFailure& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    Put(dir, "ZELK30.ERR", "the last report\r\n");
    FaultyCalls calls(c.call, c.errnoValue);
    calls.after = c.call == FaultyCalls::kWrite ? 1 : 0;
    calls.partial = 2;
    PosixFileSystem files(calls);
    int code = CodeOf([&] {
      auto file = files.CreateWhole(dir.File("ZELK30.ERR"));
      file->WriteLine(" ");
      file->WriteLine("                          ZELK 3.0 (Error Report)");
      file->Close();
    });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(dir.Read("ZELK30.ERR"), "the last report\r\n");
    EXPECT_EQ(Entries(dir), std::set<std::string>{"ZELK30.ERR"});
  }
}

// A caller that closes the file after a write failed still gets no report
// of half the lines.
TEST(PosixFiles, AWholeFileClosedAfterAFailedWriteLeavesTheOldOne) {
  test::TempDir dir;
  Put(dir, "ZELK30.ERR", "the last report\r\n");
  FaultyCalls calls(FaultyCalls::kWrite, ENOSPC);
  calls.after = 1;
  PosixFileSystem files(calls);
  auto file = files.CreateWhole(dir.File("ZELK30.ERR"));
  file->WriteLine(" ");
  EXPECT_EQ(CodeOf([&] { file->WriteLine("            Error:  61 "); }), 61);
  file->Close();
  EXPECT_EQ(dir.Read("ZELK30.ERR"), "the last report\r\n");
  EXPECT_EQ(Entries(dir), std::set<std::string>{"ZELK30.ERR"});
}

// The calls that put a file on the disk, in the order they came: a rename,
// and each sync with what it synced (a directory, or the file by its inode).
class SyncLog : public PosixCalls {
 public:
  std::vector<std::string> events;

  int Fsync(int fd) override {
    struct stat st {};
    ::fstat(fd, &st);
    events.push_back(S_ISDIR(st.st_mode) ? "sync directory " + std::to_string(st.st_ino)
                                         : "sync file " + std::to_string(st.st_ino));
    return PosixCalls::Fsync(fd);
  }
  int Rename(const char* from, const char* to) override {
    events.push_back("rename");
    return PosixCalls::Rename(from, to);
  }
};

std::string Inode(const std::string& path) {
  return std::to_string(Lstat(path).st_ino);
}

TEST(PosixFiles, TheNameIsSyncedWhenItIsTakenAndTheFileWhenItIsClosed) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "SUB");
  const std::string directory = "sync directory " + Inode(dir.File("SUB"));
  SyncLog calls;
  PosixFileSystem files(calls);

  auto script = files.Create(dir.File("SUB/BOARD.SCR"));
  EXPECT_EQ(calls.events, (std::vector<std::string>{"rename", directory}));
  script->WriteLine("CLEAR");
  script->Close();
  EXPECT_EQ(calls.events,
            (std::vector<std::string>{"rename", directory,
                                      "sync file " + Inode(dir.File("SUB/BOARD.SCR"))}));

  calls.events.clear();
  auto report = files.CreateWhole(dir.File("SUB/ZELK30.ERR"));
  report->WriteLine(" ");
  EXPECT_EQ(calls.events, std::vector<std::string>{});
  report->Close();
  EXPECT_EQ(calls.events,
            (std::vector<std::string>{"sync file " + Inode(dir.File("SUB/ZELK30.ERR")), "rename",
                                      directory}));
}

// What can happen to a script's name while the questions run, and the code
// the close then gives; what stands at the name afterwards is left alone.
struct LostName {
  const char* what;
  std::function<void(const test::TempDir&)> meanwhile;
  int code;
};

TEST(PosixFiles, AScriptWhoseNameNoLongerLeadsToItFailsAtTheClose) {
  const LostName cases[] = {
      {"nothing happened", [](const test::TempDir&) {}, 0},
      {"its directory removed", [](const test::TempDir& dir) { fs::remove_all(dir.File("SUB")); },
       76},
      {"its directory renamed",
       [](const test::TempDir& dir) { fs::rename(dir.File("SUB"), dir.File("OTHER")); }, 76},
      {"the file removed", [](const test::TempDir& dir) { fs::remove(dir.File("SUB/BOARD.SCR")); },
       75},
      {"another file at the name",
       [](const test::TempDir& dir) {
         Put(dir, "SUB/OTHER", "another file\n");
         fs::rename(dir.File("SUB/OTHER"), dir.File("SUB/BOARD.SCR"));
       },
       75},
      {"a link at the name",
       [](const test::TempDir& dir) {
         Put(dir, "SUB/NOTES", "notes\n");
         fs::remove(dir.File("SUB/BOARD.SCR"));
         fs::create_symlink("NOTES", dir.File("SUB/BOARD.SCR"));
       },
       75},
  };
  for (const LostName& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    fs::create_directory(dir.path() / "SUB");
    PosixFileSystem files;
    auto script = files.Create(dir.File("SUB/BOARD.SCR"));
    script->WriteLine("CLEAR");
    c.meanwhile(dir);
    EXPECT_EQ(CodeOf([&] { script->Close(); }), c.code);
    // Once is enough: closing again says nothing more.
    EXPECT_EQ(CodeOf([&] { script->Close(); }), 0);
  }
}

TEST(PosixFiles, AScriptInACurrentDirectoryThatWasRemovedFailsWith76) {
  test::TempDir dir;
  fs::create_directory(dir.path() / "HERE");
  const fs::path before = fs::current_path();
  fs::current_path(dir.path() / "HERE");
  PosixFileSystem files;
  auto script = files.Create("BOARD.SCR");
  script->WriteLine("CLEAR");
  fs::remove_all(dir.path() / "HERE");
  const int code = CodeOf([&] { script->Close(); });
  fs::current_path(before);
  EXPECT_EQ(code, 76);
}

}  // namespace
}  // namespace lw
