/*
 * Runs the download store on real temporary directories, with chosen system calls made to fail.
 * Most tests pass a DownloadCalls to a DownloadStore, take a file through Begin, Write and Finish,
 * and then compare the directory's whole listing with what should be there. Several repeat this in
 * both ways the store can hold an unfinished file: without a name, or under a hidden one. The
 * faults are plain fields, set before the store makes the call they affect. The file-size limit is
 * a real one, so that test runs the store in a child process.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/os/download_store.h"
#include "platform/os/posix_calls.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// The real calls, with the faults a download meets: the `failWrite`th write
// (from 0) fails with `writeError`, linking into place fails with
// `linkError`, a file without a name is refused, and only the processes in
// `alive` are running.
class DownloadCalls : public PosixCalls {
 public:
  // Counted from 0 over the calls of this object, so -1 matches no write.
  int failWrite = -1;
  int writeError = 0;
  int linkError = 0;
  bool noUnnamed = false;
  std::set<pid_t> alive;
  int writes = 0;

  ssize_t Write(int fd, const void* data, size_t size) override {
    // The count goes up on a failing write too, so the fault strikes once and later writes reach
    // the real call.
    if (writes++ == failWrite) {
      errno = writeError;
      return -1;
    }
    return PosixCalls::Write(fd, data, size);
  }
  int Openat(int dir, const char* name, int flags, mode_t mode) override {
#ifdef O_TMPFILE
    // On Linux O_TMPFILE contains the bits of O_DIRECTORY, so the whole mask is compared; a plain
    // test for a non-zero result would also refuse the opening of a directory. EOPNOTSUPP is what
    // a file system without such files answers.
    if (noUnnamed && (flags & O_TMPFILE) == O_TMPFILE) {
      errno = EOPNOTSUPP;
      return -1;
    }
#endif
    return PosixCalls::Openat(dir, name, flags, mode);
  }
  int Linkat(int fromDir, const char* from, int toDir, const char* to, int flags) override {
    if (linkError != 0) {
      errno = linkError;
      return -1;
    }
    return PosixCalls::Linkat(fromDir, from, toDir, to, flags);
  }
  // Shares linkError with Linkat, so the fault strikes whichever of the two calls puts the file at
  // its name.
  int RenameNoReplace(int dir, const char* from, const char* to) override {
    if (linkError != 0) {
      errno = linkError;
      return -1;
    }
    return PosixCalls::RenameNoReplace(dir, from, to);
  }
  bool noProc = false;  // /proc is not mounted
  int Stat(const char* path, struct stat* st) override {
    if (noProc && std::string_view(path).starts_with("/proc/")) {
      errno = ENOENT;
      return -1;
    }
    return PosixCalls::Stat(path, st);
  }
  int accessError = 0;
  int Access(const char* path, int mode) override {
    if (accessError != 0) {
      errno = accessError;
      return -1;
    }
    return PosixCalls::Access(path, mode);
  }
  // Answers from `alive` without signalling anyone, so the result doesn't depend on which
  // processes the machine happens to run. The test's own process goes to the real call; any other
  // is reported as gone.
  int Kill(pid_t pid, int signal) override {
    if (alive.count(pid) != 0) return 0;
    if (pid == getpid()) return PosixCalls::Kill(pid, signal);
    errno = ESRCH;
    return -1;
  }
};

// directory_iterator also lists names that begin with a dot, so a hidden unfinished file shows up
// here, while a file without a name does not.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// A file that cannot be opened reads as an empty string.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const char* Mode(bool unnamed) {
  return unnamed ? "without a name" : "under a hidden name";
}

TEST(DownloadStore, AWholeFileAppearsAtItsNameOnlyAtTheEnd) {
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(Mode(unnamed));
    test::TempDir dir;
    DownloadCalls calls;
    // The pass with `unnamed` true forces nothing: it needs a temporary directory whose file
    // system supports O_TMPFILE, or the listing below would not be empty.
    calls.noUnnamed = !unnamed;
    DownloadStore store(dir.path(), calls);
    ASSERT_TRUE(store.Begin("GAME.ZIP", NamedBy::kScript, 600'000)) << store.Why();
    EXPECT_EQ(store.Name(), "GAME.ZIP");
    const std::string content(600'000, 'g');
    // Ten pieces of 60,000 bytes make up the 600,000 announced to Begin.
    for (size_t at = 0; at < content.size(); at += 60'000)
      ASSERT_TRUE(store.Write(std::string_view(content).substr(at, 60'000))) << store.Why();
    // Meanwhile: nothing a killed program would leave, or one name of ours.
    std::set<std::string> during = Names(dir.path());
    if (unnamed) {
      EXPECT_TRUE(during.empty());
    } else {
      ASSERT_EQ(during.size(), 1u);
      // rfind with position 0 looks at the start alone, so this asks whether the name begins with
      // the prefix. The process number in it is what lets a later run tell whether the file's
      // writer is still alive.
      EXPECT_EQ(during.begin()->rfind(".logwright-" + std::to_string(getpid()) + "-", 0), 0u);
    }
    ASSERT_TRUE(store.Finish()) << store.Why();
    EXPECT_EQ(store.SavedAs(), "GAME.ZIP");
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"GAME.ZIP"});
    EXPECT_TRUE(Read(dir.path() / "GAME.ZIP") == content);
  }
}

// A file without a name can only be linked through /proc: without it the
// store writes under a hidden name of its own.
TEST(DownloadStore, WithoutProcAFileIsWrittenUnderAHiddenName) {
  test::TempDir dir;
  DownloadCalls calls;
  calls.noProc = true;
  DownloadStore store(dir.path(), calls);
  ASSERT_TRUE(store.Begin("GAME.ZIP", NamedBy::kScript)) << store.Why();
  ASSERT_TRUE(store.Write(std::string(300 * 1024, 'p'))) << store.Why();
  std::set<std::string> during = Names(dir.path());
  ASSERT_EQ(during.size(), 1u);
  EXPECT_TRUE(during.begin()->ends_with(".part")) << *during.begin();
  ASSERT_TRUE(store.Finish()) << store.Why();
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"GAME.ZIP"});
}

// failWrite counts system writes, not the pieces handed to the store, so a fault need not show in
// the Write that brought the data; it may come out in Finish.
TEST(DownloadStore, AFailedWriteOrLinkEndsTheFileAndLeavesNothing) {
  const struct {
    const char* name;
    int failWrite;
    int writeError;
    int linkError;
    std::string why;
  } cases[] = {
      {"the disk fills mid-file", 1, ENOSPC, 0,
       "cannot write GAME.ZIP: No space left on device (error 61)"},
      {"a file-size limit mid-file", 1, EFBIG, 0,
       "cannot write GAME.ZIP: File too large (error 61)"},
      {"the last piece, at the end", 2, EIO, 0,
       "cannot write GAME.ZIP: Input/output error (error 72)"},
      {"linking into place", -1, 0, EIO, "cannot save GAME.ZIP: Input/output error"},
  };
  for (bool unnamed : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(Mode(unnamed)) + ": " + c.name);
      test::TempDir dir;
      DownloadCalls calls;
      calls.noUnnamed = !unnamed;
      calls.failWrite = c.failWrite;
      calls.writeError = c.writeError;
      calls.linkError = c.linkError;
      DownloadStore store(dir.path(), calls);
      ASSERT_TRUE(store.Begin("GAME.ZIP", NamedBy::kScript)) << store.Why();
      bool written = true;
      // The loop stops at the first refused piece, and Finish is called only if all ten were
      // taken, so the failure may come from either.
      for (int piece = 0; piece < 10 && written; ++piece)
        written = store.Write(std::string(64 * 1024, 'x'));
      bool finished = written && store.Finish();
      EXPECT_FALSE(finished);
      EXPECT_EQ(store.Why(), c.why);
      EXPECT_TRUE(Names(dir.path()).empty());
      // The injected write fault has already been spent and a further system write would succeed,
      // so this refusal is the store's own.
      EXPECT_FALSE(store.Write("more")) << "a file that failed takes no more";
    }
  }
}

TEST(DownloadStore, AFileSizeLimitFailsTheWriteInsteadOfKillingTheProgram) {
  test::TempDir dir;
  // The limit covers a whole process, and without privileges a lowered hard limit cannot be raised
  // again, so it is set in a child.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writing past this limit raises SIGXFSZ, which kills a process by default; the write returns
    // EFBIG if the signal is ignored, blocked or handled.
    rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    DownloadStore store(dir.path());
    // The child reports through its exit status, because a failed expectation there would be
    // recorded in its own memory alone. Begin must succeed, then Write or Finish must fail, with
    // this reason.
    bool failed = store.Begin("BIG.ZIP", NamedBy::kScript) &&
                  !(store.Write(std::string(512 * 1024, 'b')) && store.Finish()) &&
                  store.Why() == "cannot write BIG.ZIP: File too large (error 61)";
    // _exit skips the destructors of the store and of the child's copy of `dir`. The directory is
    // thus still there for the parent, and a hidden file not removed on failure would show in its
    // listing.
    _exit(failed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(Names(dir.path()).empty());
}

TEST(DownloadStore, ALeftoverOfAKilledRunIsRemovedAndNothingElse) {
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(Mode(unnamed));
    test::TempDir dir;
    const std::set<std::string> kept = {
        ".logwright-4000003-1.part",                             // its program still runs
        ".logwright-" + std::to_string(getpid()) + "-900.part",  // ours
        ".hidden.part",                                          // no process in its name
        "GAME.ZIP.part-4000001-1",                               // not hidden: the user's own
        ".logwright-x-1.part",
    };
    // Two forms of name, each with the number of a process not in `alive`: 4000001 after the
    // prefix, and 4000002 after ".part-".
    const std::set<std::string> gone = {".logwright-4000001-0.part", ".OLD.ZIP.part-4000002-7"};
    for (const std::string& name : kept) std::ofstream(dir.path() / name) << "k";
    for (const std::string& name : gone) std::ofstream(dir.path() / name) << "g";
    DownloadCalls calls;
    calls.noUnnamed = !unnamed;
    calls.alive = {4000003};
    DownloadStore store(dir.path(), calls);
    ASSERT_TRUE(store.Begin("A", NamedBy::kScript)) << store.Why();
    ASSERT_TRUE(store.Finish()) << store.Why();
    std::set<std::string> expected = kept;
    expected.insert("A");
    // Comparing the full set catches both a leftover that stayed and a kept file that was removed.
    EXPECT_EQ(Names(dir.path()), expected);
  }
}

TEST(DownloadStore, ANameThatFitsTheFileSystemFitsWhileItIsWrittenToo) {
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(Mode(unnamed));
    test::TempDir dir;
    // One byte under the usual limit of 255, so a hidden name made by adding a process number to
    // this one would not fit.
    const std::string name = std::string(250, 'n') + ".ZIP";  // 254 bytes
    DownloadCalls calls;
    calls.noUnnamed = !unnamed;
    DownloadStore store(dir.path(), calls);
    ASSERT_TRUE(store.Begin(name, NamedBy::kSender, 1)) << store.Why();
    ASSERT_TRUE(store.Write("x") && store.Finish()) << store.Why();
    EXPECT_EQ(store.SavedAs(), name);
    // A second one takes a numbered name that fits as well.
    ASSERT_TRUE(store.Begin(name, NamedBy::kSender, 1)) << store.Why();
    ASSERT_TRUE(store.Write("y") && store.Finish()) << store.Why();
    // Adding "-1" to 254 bytes would give 256, so the stem loses one letter: 249 + 2 + 4 = 255.
    EXPECT_EQ(store.SavedAs(), std::string(249, 'n') + "-1.ZIP");
    EXPECT_EQ(Read(dir.path() / store.SavedAs()), "y");
    // One that does not fit is refused before anything comes.
    EXPECT_FALSE(store.Begin(std::string(252, 'n') + ".ZIP", NamedBy::kSender, 1));
    EXPECT_EQ(store.Why(), "refused: the file name is longer than 255 bytes");
  }
}

TEST(DownloadStore, NamesAreMadeOfPrintableAscii) {
  const struct {
    std::string given;
    std::string saved;
  } cases[] = {
      {"\xe9t\xe9.zip", "_t_.zip"},          // Latin-1
      {"\xc3\xa9t\xc3\xa9.zip", "_t_.zip"},  // UTF-8: one "_" a character
      {"\x82t\x82.zip", "_t_.zip"},          // code page 437
      {"\xe6\x97\xa5.txt", "_.txt"},         // a character of three bytes
      {"\xc3.zip", "_.zip"},                 // a UTF-8 character cut short
      {"C:\\DL\\\xe9.ZIP", "_.ZIP"},
      {"GAME.ZIP", "GAME.ZIP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    std::string why;
    EXPECT_EQ(SafeDownloadName(c.given, NamedBy::kSender, why), c.saved) << why;
  }
  std::string why;
  // The last part of the path is "..", which cannot be a file's name.
  EXPECT_FALSE(SafeDownloadName("\xe9/..", NamedBy::kSender, why));
  EXPECT_EQ(why, "the file name \"_/..\" names a directory") << "the refusal shows it so too";
}

TEST(DownloadStore, RefusesAFileLargerThanItTakesBeforeMakingIt) {
  test::TempDir dir;
  DownloadStore store(dir.path());
  EXPECT_FALSE(store.Begin("BIG.ZIP", NamedBy::kSender, kMostDownloadBytes + 1));
  EXPECT_EQ(store.Why(), "refused: the sender's file \"BIG.ZIP\" is larger than 1 GiB");
  // The exact limit is still accepted. The size is what the sender announces; no data is written
  // in either case.
  EXPECT_TRUE(store.Begin("BIG.ZIP", NamedBy::kSender, kMostDownloadBytes)) << store.Why();
  // Drop gives up the file just begun, and the empty listing shows that nothing of it stays.
  store.Drop();
  EXPECT_TRUE(Names(dir.path()).empty());
}

TEST(DownloadStore, SaysWhyADirectoryCannotTakeDownloads) {
  test::TempDir dir;
  std::ofstream(dir.path() / "FILE") << "x";
  DownloadCalls calls;
  EXPECT_EQ(DownloadStore::Unfit(dir.path(), calls), std::nullopt);
  EXPECT_EQ(DownloadStore::Unfit(dir.path() / "none", calls), "does not exist");
  EXPECT_EQ(DownloadStore::Unfit(dir.path() / "FILE", calls), "is not a directory");
  // The errors are injected because real permissions would not stop a test run as root. Both give
  // the same words.
  for (int error : {EACCES, EROFS}) {
    calls.accessError = error;
    EXPECT_EQ(DownloadStore::Unfit(dir.path(), calls), "is not writable");
  }
}

}  // namespace
}  // namespace lw
