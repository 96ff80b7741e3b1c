// The Windows file layer against the real disk: every refusal and error comes
// from a call that really fails.
#include "platform/os/files_win32.h"

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "platform/errors.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

// Gives the code of the RuntimeError that Create throws, or 0 when it succeeds. The returned file
// object is dropped at once, so a successful call leaves its file closed.
int CreateCode(const std::string& name) {
  Win32FileSystem files;
  try {
    files.Create(name);
  } catch (const RuntimeError& error) {
    return error.code;
  }
  return 0;
}

void WriteFileWith(const std::string& name, const std::string& contents) {
  // Binary mode keeps the bytes as given; text mode would turn the "\n" of a "\r\n" into a second
  // "\r\n" pair. The stream closes on return, so the helper itself holds nothing open when the
  // code under test replaces the file.
  std::ofstream out(name, std::ios::binary);
  out << contents;
}

// Every name in the directory: no temporary file may be left behind.
std::vector<std::string> Names(const test::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // The directory iterator promises no order, so the names are sorted to compare equal to a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Win32Files, CreationFailuresCarryTheirCodes) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "SUB");
  struct Case {
    std::string name;
    int code;
  };
  const Case cases[] = {
      {dir.File("MISSING\\NAME.SCR"), 76},
      {dir.File("MISSING/NAME.SCR"), 76},
      {"C:\\TELIX-NOT-HERE\\MYBOARD.SCR", 76},
      // A drive letter that names no drive.
      {"Q:\\X.SCR", 53},
      {"Q:X.SCR", 53},
      {dir.File(std::string(300, 'N') + ".SCR"), 53},
      {dir.File("A?B.SCR"), 53},
      {dir.File("A<B.SCR"), 53},
      {"", 53},
      {std::string("A\0B.SCR", 7), 53},
      {dir.File("SUB"), 75},
  };
  for (const Case& c : cases) EXPECT_EQ(CreateCode(c.name), c.code) << c.name;
  // Nothing was made on the way.
  EXPECT_EQ(Names(dir), std::vector<std::string>{"SUB"});
}

TEST(Win32Files, ADosPathLandsInItsDirectory) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "SUB");
  Win32FileSystem files;
  // The separators are written out as backslashes, the DOS form a user would type, instead of
  // being left to the path class.
  auto file = files.Create(dir.path().string() + "\\SUB\\MYBOARD.SCR");
  file->WriteLine("CLEAR");
  file->Close();
  EXPECT_EQ(dir.Read("SUB/MYBOARD.SCR"), "CLEAR\r\n");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"SUB"});
}

// Nothing of the file layer's own stops at the old limit of 260 characters.
TEST(Win32Files, APathPastTwoHundredSixtyCharactersWorksWhereTheSystemAllowsIt) {
  test::TempDir dir;
  std::filesystem::path deep = dir.path();
  // Six levels of 50 characters and a separator each add 306 characters, so the path passes 260
  // however short the temporary directory's own path is.
  for (int level = 0; level < 6; ++level) deep /= std::string(50, static_cast<char>('A' + level));
  std::error_code failed;
  // The error_code overload reports failure without throwing, which lets a system that refuses
  // long paths skip the test.
  std::filesystem::create_directories(deep, failed);
  if (failed) GTEST_SKIP() << "this system keeps paths to 260 characters";
  std::string name = deep.string() + "\\MYBOARD.SCR";
  ASSERT_GT(name.size(), 300u);
  Win32FileSystem files;
  auto file = files.Create(name);
  file->WriteLine("CLEAR");
  file->Close();
  std::ifstream in(deep / "MYBOARD.SCR", std::ios::binary);
  std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(contents, "CLEAR\r\n");
}

TEST(Win32Files, AReadOnlyFileIsRefusedAndLeftAsItWas) {
  test::TempDir dir;
  std::string name = dir.File("BOARD.SCR");
  WriteFileWith(name, "the caller's own\r\n");
  ASSERT_TRUE(SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(CreateCode(name), 75);
  Win32FileSystem files;
  // CreateWhole has to refuse as well, though a report would not touch the name before its close.
  // The check covers the creation alone, since no line is written and Close is not called.
  EXPECT_THROW(files.CreateWhole(name), RuntimeError);
  EXPECT_EQ(dir.Read("BOARD.SCR"), "the caller's own\r\n");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"BOARD.SCR"});
}

TEST(Win32Files, ALinkAtTheNameIsNeverFollowed) {
  test::TempDir dir;
  std::string target = dir.File("NOTES.TXT");
  WriteFileWith(target, "notes\r\n");
  std::string link = dir.File("BOARD.SCR");
  // Making a link takes a privilege or developer mode; wine says it made one
  // and makes none.
  CreateSymbolicLinkA(link.c_str(), target.c_str(), 0);
  // GetFileAttributesA describes the link itself and not its target, so the reparse point flag
  // tells a real link from an ordinary file or from nothing at all.
  DWORD attributes = GetFileAttributesA(link.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "no symbolic link could be made here";
  }
  // Refusal alone is not enough: the target is read afterwards to show that nothing was truncated
  // or written through the link.
  EXPECT_EQ(CreateCode(link), 75);
  EXPECT_EQ(dir.Read("NOTES.TXT"), "notes\r\n");
}

TEST(Win32Files, ReplacesAnOldFileAndWritesEachLineAtOnce) {
  test::TempDir dir;
  std::string name = dir.File("BOARD.SCR");
  WriteFileWith(name, "old contents that must go\r\n");
  Win32FileSystem files;
  auto file = files.Create(name);
  // The file stays open for writing while the test reads it back, so the read also depends on the
  // handle letting others open the file for reading.
  file->WriteLine("timeout 180 failed");
  // Each line is on disk as soon as it is written.
  EXPECT_EQ(dir.Read("BOARD.SCR"), "timeout 180 failed\r\n");
  file->WriteLine(" ");
  file->Close();
  // Closing twice must be harmless; the contents checked next would show anything added by the
  // second call.
  file->Close();
  EXPECT_EQ(dir.Read("BOARD.SCR"), "timeout 180 failed\r\n \r\n");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"BOARD.SCR"});
}

TEST(Win32Files, NewFilesAdmitTheirOwnerOnly) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  // The call fills in a TOKEN_USER whose Sid pointer leads into this same buffer, so the buffer
  // must stay alive and unmoved until the SID has been turned into text. A SID takes at most 68
  // bytes, so 256 bytes hold both.
  std::vector<BYTE> user(256);
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, user.data(), 256, &size));
  CloseHandle(token);
  char* sid = nullptr;
  // The text is allocated by the system and must be released with LocalFree, after its last use in
  // the comparison.
  ASSERT_TRUE(ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid));
  // Protected (P): nothing comes in from the directory; one entry, all
  // access (FA) for this user.
  EXPECT_EQ(OwnerOnlyAccessText(), std::string("D:P(A;;FA;;;") + sid + ")");
  LocalFree(sid);
}

TEST(Win32Files, AReportReachesItsNameOnlyWhenClosed) {
  test::TempDir dir;
  std::string name = dir.File("ZELK30.ERR");
  WriteFileWith(name, "the last report\r\n");
  Win32FileSystem files;
  {
    // Given up half-way: the old report stays, and nothing else.
    auto report = files.CreateWhole(name);
    // The block ends without a Close, so the destructor alone has to discard the unfinished
    // report.
    report->WriteLine("half of a new one");
  }
  EXPECT_EQ(dir.Read("ZELK30.ERR"), "the last report\r\n");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"ZELK30.ERR"});

  auto report = files.CreateWhole(name);
  report->WriteLine("a new report");
  report->WriteLine("in two lines");
  // Both lines have been written by now, yet a reader of the name still finds the previous report.
  // Only the Close below swaps them.
  EXPECT_EQ(dir.Read("ZELK30.ERR"), "the last report\r\n");
  report->Close();
  EXPECT_EQ(dir.Read("ZELK30.ERR"), "a new report\r\nin two lines\r\n");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"ZELK30.ERR"});

  // Where there was none, there is one only after the close.
  std::string fresh = dir.File("SUB.ERR");
  auto first = files.CreateWhole(fresh);
  first->WriteLine("x");
  // Unlike a script, which holds its name from Create on, a report must not show even an empty
  // file under its name before the close.
  EXPECT_FALSE(std::filesystem::exists(fresh));
  first->Close();
  EXPECT_EQ(dir.Read("SUB.ERR"), "x\r\n");
}

// The name held open without sharing, as a scanner or indexer holds a file
// it looks at, until `Release`.
class Holder {
 public:
  // A share mode of 0 makes other attempts to open the file for reading, writing or deleting fail
  // with a sharing violation while the handle lives. OPEN_EXISTING means the file must be made
  // first; `holding` tells whether the open succeeded.
  explicit Holder(const std::string& name)
      : handle_(CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~Holder() { Release(); }
  // A copy would close the same handle a second time.
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool holding() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    // Marks the handle as gone, so that the destructor does nothing after an explicit Release.
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// The two ways a file reaches a held name: a script replacing an old one at
// once, and a report put at its name when it is closed.
struct Replacement {
  const char* what;
  const char* name;
  // Covers the whole life of the file, from creation to close, because the two kinds meet the held
  // name at different moments: the script in Create, the report in Close. One timing around the
  // call therefore fits both.
  std::function<void(Win32FileSystem&, const std::string&)> write;
};

const Replacement kReplacements[] = {
    {"script", "BOARD.SCR",
     [](Win32FileSystem& files, const std::string& name) {
       auto file = files.Create(name);
       file->WriteLine("new");
       file->Close();
     }},
    {"report", "ZELK30.ERR",
     [](Win32FileSystem& files, const std::string& name) {
       auto file = files.CreateWhole(name);
       file->WriteLine("new");
       file->Close();
     }},
};

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST(Win32Files, AFileHeldForAMomentIsReplacedOnceLetGo) {
  for (const Replacement& r : kReplacements) {
    SCOPED_TRACE(r.what);
    test::TempDir dir;
    std::string name = dir.File(r.name);
    WriteFileWith(name, "old\r\n");
    Holder holder(name);
    ASSERT_TRUE(holder.holding());
    // The release has to come from a second thread, since the write below blocks this one while it
    // waits for the name.
    std::thread letGo([&] {
      std::this_thread::sleep_for(500ms);
      holder.Release();
    });
    Win32FileSystem files;
    Clock::time_point start = Clock::now();
    EXPECT_NO_THROW(r.write(files, name));
    Clock::duration took = Clock::now() - start;
    // Joined before the file is read, so the holder has surely let go by then. A std::thread
    // destroyed while still joinable would end the whole program.
    letGo.join();
    EXPECT_GE(took, 500ms);
    // The margin of one second after the release shows that the name is tried again during the
    // wait, and that the full two seconds are not simply slept through.
    EXPECT_LT(took, 1500ms);
    EXPECT_EQ(dir.Read(r.name), "new\r\n");
    EXPECT_EQ(Names(dir), std::vector<std::string>{r.name});
  }
}

TEST(Win32Files, AFileHeldLongerIsAccessDeniedAfterTwoSeconds) {
  for (const Replacement& r : kReplacements) {
    SCOPED_TRACE(r.what);
    test::TempDir dir;
    std::string name = dir.File(r.name);
    WriteFileWith(name, "old\r\n");
    Holder holder(name);
    ASSERT_TRUE(holder.holding());
    Win32FileSystem files;
    Clock::time_point start = Clock::now();
    // Stays 0 if the write goes through, which then fails the comparison with 75.
    int code = 0;
    try {
      r.write(files, name);
    } catch (const RuntimeError& error) {
      code = error.code;
    }
    Clock::duration took = Clock::now() - start;
    // Let go before the contents are checked, or the test's own read would meet the sharing
    // violation. The time is taken first, so the release does not count in it.
    holder.Release();
    EXPECT_EQ(code, 75);
    // The wait must last the full two seconds before giving up, and end within the third.
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, 3s);
    EXPECT_EQ(dir.Read(r.name), "old\r\n");
    // The new contents were already prepared under another name when the replacement failed; that
    // file must be gone too.
    EXPECT_EQ(Names(dir), std::vector<std::string>{r.name});
  }
}

// The temporary files in `dir`, by their names.
std::vector<std::string> Temporaries(const test::TempDir& dir) {
  std::vector<std::string> found;
  for (const std::string& name : Names(dir)) {
    if (name.ends_with(".TMP")) found.push_back(name);
  }
  return found;
}

// A report given up (the program ending by an error) deletes its temporary
// file, waiting as creating and renaming do while a scanner holds it.
TEST(Win32Files, ATemporaryFileHeldForAMomentIsStillDeleted) {
  test::TempDir dir;
  Win32FileSystem files;
  auto report = files.CreateWhole(dir.File("ZELK30.ERR"));
  report->WriteLine("x");
  std::vector<std::string> temporaries = Temporaries(dir);
  ASSERT_EQ(temporaries.size(), 1u);
  // Held as a scanner holds a file: reading, letting others write, not delete.
  HANDLE scanner = CreateFileA(dir.File(temporaries[0]).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
  ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
  std::thread letGo([&] {
    std::this_thread::sleep_for(300ms);
    CloseHandle(scanner);
  });
  Clock::time_point start = Clock::now();
  report.reset();
  Clock::duration took = Clock::now() - start;
  letGo.join();
  EXPECT_GE(took, 250ms);
  EXPECT_EQ(Names(dir), std::vector<std::string>{});
}

// Reparse points also mark files that lead nowhere else, such as cloud placeholders and
// deduplicated files. The decision therefore rests on the tag: refusing every reparse point would
// turn away ordinary files in a synchronised folder.
TEST(Win32Files, OnlySymbolicLinksAndJunctionsCountAsLinks) {
  struct Case {
    const char* what;
    DWORD tag;
    bool link;
  };
  const Case cases[] = {
      {"symbolic link", IO_REPARSE_TAG_SYMLINK, true},
      {"junction", IO_REPARSE_TAG_MOUNT_POINT, true},
      {"cloud placeholder", IO_REPARSE_TAG_CLOUD, false},
      {"cloud placeholder of a sync client", 0x9000701A, false},
      {"OneDrive", 0x80000021, false},
      {"deduplicated", IO_REPARSE_TAG_DEDUP, false},
  };
  for (const Case& c : cases) EXPECT_EQ(RefusedAsLink(c.tag), c.link) << c.what;
}

// The error monitor's table, row by row: the DOS error numbers that Windows
// kept, the device errors among them.
TEST(Win32Files, SystemErrorsBecomeTheMonitorsCodes) {
  struct Case {
    DWORD error;
    int code;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, 53},
      {ERROR_PATH_NOT_FOUND, 76},
      {ERROR_INVALID_DRIVE, 53},
      {ERROR_NO_MORE_FILES, 53},
      {ERROR_INVALID_NAME, 53},
      {ERROR_FILENAME_EXCED_RANGE, 53},
      {ERROR_ACCESS_DENIED, 75},
      {ERROR_SHARING_VIOLATION, 75},
      {ERROR_CURRENT_DIRECTORY, 75},
      {ERROR_NOT_SAME_DEVICE, 74},
      {ERROR_TOO_MANY_OPEN_FILES, 67},
      {ERROR_NOT_ENOUGH_MEMORY, 7},
      {ERROR_DISK_FULL, 61},
      {ERROR_HANDLE_DISK_FULL, 61},
      {ERROR_WRITE_PROTECT, 70},
      {ERROR_NOT_READY, 71},
      {ERROR_CRC, 72},
      {ERROR_SEEK, 72},
      {ERROR_NOT_DOS_DISK, 72},
      {ERROR_SECTOR_NOT_FOUND, 72},
      {ERROR_WRITE_FAULT, 72},
      {ERROR_READ_FAULT, 72},
      {ERROR_BAD_UNIT, 57},
      {ERROR_GEN_FAILURE, 57},
      {ERROR_OUT_OF_PAPER, 27},
      // Everything else is 51.
      {ERROR_LOCK_VIOLATION, 51},
      {ERROR_INVALID_HANDLE, 51},
      {ERROR_SUCCESS, 51},
  };
  for (const Case& c : cases) EXPECT_EQ(Win32ErrorCode(c.error), c.code) << c.error;
}

}  // namespace
}  // namespace lw
