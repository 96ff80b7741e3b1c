// Real disk faults under the built program, and things in the way of the
// files it writes: each takes the error monitor's road for its code, keeps
// what was written before it, leaves alone what stood in the way, and the
// program goes on at the title screen with the terminal sound. (A script in
// a missing directory, code 76, is the error road of the whole-run tests.)
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <set>

#include "e2e/run_steps.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace lw::e2e {
namespace {

namespace fs = std::filesystem;

// From now on the process writes no file beyond `bytes`: the kernel cuts a
// write short where the limit falls, as a full disk does.
::testing::AssertionResult LimitFileSize(int pid, rlim_t bytes) {
  rlimit limit{};
  if (prlimit(pid, RLIMIT_FSIZE, nullptr, &limit) != 0) {
    return ::testing::AssertionFailure() << "prlimit: " << strerror(errno);
  }
  limit.rlim_cur = bytes;
  if (prlimit(pid, RLIMIT_FSIZE, &limit, nullptr) != 0) {
    return ::testing::AssertionFailure() << "prlimit: " << strerror(errno);
  }
  return ::testing::AssertionSuccess();
}

struct DiskFault {
  const char* name;
  std::function<void(const test::TempDir&)> prepare;
  rlim_t fileSizeLimit;  // set on the program once it runs; 0: none
  std::string keys;      // typed during the banner
  std::vector<int> codes;
  int location;  // shown on the report; not on the illegal-name notice
  // What the work directory holds afterwards.
  std::function<void(const test::TempDir&)> leaves;
};

// ctest names the cases by name, not by their bytes.
void PrintTo(const DiskFault& fault, std::ostream* out) {
  *out << fault.name;
}

bool IllegalName(const DiskFault& fault) {
  return fault.codes == std::vector<int>{53};
}

void Nothing(const test::TempDir&) {}

// Every name in the work directory: nothing made on the way stays behind.
std::set<std::string> Entries(const test::TempDir& work) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(work.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

constexpr char kNotes[] = "the caller's own notes\n";

void PutNotes(const test::TempDir& work) {
  std::ofstream(work.path() / "notes.txt") << kNotes;
  fs::permissions(work.path() / "notes.txt", fs::perms::owner_read | fs::perms::owner_write);
}

void ExpectNotesUnchanged(const test::TempDir& work) {
  EXPECT_EQ(work.Read("notes.txt"), kNotes);
  EXPECT_EQ(fs::status(work.path() / "notes.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

// The worked example up to its password, on a disk that holds 360 bytes: the
// password's send line is the one that does not fit.
constexpr size_t kRoomFor = 360;

const DiskFault kFaults[] = {
    {"NameTooLongForTheFileSystem",
     Nothing,
     0,
     Repeat("X", 300) + "\r",
     {53},
     0,
     [](const test::TempDir& work) {
       // Neither a script nor a report.
       EXPECT_TRUE(fs::is_empty(work.path()));
     }},
    // What stands at the script's name is not opened: a link is not
    // followed, a FIFO cannot hold the program up, a read-only file stays.
    {"LinkAtTheScriptName",
     [](const test::TempDir& work) {
       PutNotes(work);
       fs::create_symlink("notes.txt", work.path() / "MYBOARD.SCR");
     },
     0,
     "MYBOARD\r",
     {75},
     10,
     [](const test::TempDir& work) {
       ExpectNotesUnchanged(work);
       EXPECT_EQ(fs::read_symlink(work.path() / "MYBOARD.SCR"), "notes.txt");
       EXPECT_EQ(Entries(work), (std::set<std::string>{"MYBOARD.SCR", "notes.txt"}));
     }},
    {"DanglingLinkAtTheScriptName",
     [](const test::TempDir& work) {
       fs::create_symlink("nowhere.txt", work.path() / "MYBOARD.SCR");
     },
     0,
     "MYBOARD\r",
     {75},
     10,
     [](const test::TempDir& work) {
       EXPECT_EQ(Entries(work), std::set<std::string>{"MYBOARD.SCR"});
     }},
    // The report takes the place of the FIFO at its own name.
    {"FifoAtTheScriptNameAndAtTheReport",
     [](const test::TempDir& work) {
       ASSERT_EQ(::mkfifo(work.File("MYBOARD.SCR").c_str(), 0644), 0);
       ASSERT_EQ(::mkfifo(work.File("ZELK30.ERR").c_str(), 0644), 0);
     },
     0,
     "MYBOARD\r",
     {75},
     10,
     [](const test::TempDir& work) {
       EXPECT_TRUE(fs::is_fifo(work.path() / "MYBOARD.SCR"));
       EXPECT_EQ(Entries(work), std::set<std::string>{"MYBOARD.SCR"});
     }},
    {"ReadOnlyScriptFile",
     [](const test::TempDir& work) {
       std::ofstream(work.path() / "MYBOARD.SCR") << "an older script\r\n";
       fs::permissions(work.path() / "MYBOARD.SCR",
                       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     0,
     "MYBOARD\r",
     {75},
     10,
     [](const test::TempDir& work) {
       EXPECT_EQ(work.Read("MYBOARD.SCR"), "an older script\r\n");
       EXPECT_EQ(fs::status(work.path() / "MYBOARD.SCR").permissions(),
                 fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       EXPECT_EQ(Entries(work), std::set<std::string>{"MYBOARD.SCR"});
     }},
    // A link at the report's name is replaced by the report, its target left alone.
    {"LinkAtTheReport",
     [](const test::TempDir& work) {
       PutNotes(work);
       fs::create_symlink("notes.txt", work.path() / "ZELK30.ERR");
     },
     0,
     "nodir/X\r",
     {76},
     10,
     [](const test::TempDir& work) {
       ExpectNotesUnchanged(work);
       EXPECT_EQ(Entries(work), std::set<std::string>{"notes.txt"});
     }},
    // A DOS path: the drive is a directory that is not there.
    {"DosPathOnADriveThatIsNotThere",
     Nothing,
     0,
     "C:\\TELIX\\MYBOARD\r",
     {76},
     10,
     [](const test::TempDir& work) { EXPECT_TRUE(fs::is_empty(work.path())); }},
    // Even root may not create files there: EACCES (75) on a writable sysfs,
    // EROFS (70) where /sys is mounted read-only.
    {"DirectoryNotEvenRootMayWrite",
     Nothing,
     0,
     "/sys/x\r",
     {75, 70},
     10,
     [](const test::TempDir&) { EXPECT_FALSE(fs::exists("/sys/x.SCR")); }},
    {"DiskFillsPartWayThroughTheLogOn",
     Nothing,
     kRoomFor,
     std::string(kKeysToPassword),
     {61},
     60,
     [](const test::TempDir& work) {
       // Every line before the fault, and nothing of the line that did not fit.
       size_t whole = 0;
       while (WorkedExampleBytes(whole + 1).size() <= kRoomFor) ++whole;
       const std::string kept = WorkedExampleBytes(whole);
       ASSERT_LT(kept.size(), kRoomFor) << "the limit must fall inside a line";
       EXPECT_EQ(work.Read("MYBOARD.SCR"), kept);
       EXPECT_TRUE(kept.ends_with("\r\n"));
       EXPECT_EQ(Entries(work), std::set<std::string>{"MYBOARD.SCR"});
     }},
};

class DiskFaultE2e : public ::testing::TestWithParam<DiskFault> {};

TEST_P(DiskFaultE2e, TakesItsRoadThenTheTitleScreenAgain) {
  const DiskFault& fault = GetParam();
  test::TempDir work;
  fault.prepare(work);
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  if (fault.fileSizeLimit != 0) {
    ASSERT_TRUE(LimitFileSize(run.Pid(), fault.fileSizeLimit));
  }
  run.Type(fault.keys);

  const bool illegal = IllegalName(fault);
  ASSERT_TRUE(run.WaitForText("                Examing Error" + Repeat(".", illegal ? 20 : 28) +
                                  (illegal ? "Found & Fixed!" : "Unknown"),
                              kPastBanner))
      << run.Screen();
  if (illegal) {
    ASSERT_TRUE(run.WaitForText("  Tap a Key.")) << run.Screen();
    EXPECT_EQ(Trimmed(run.Row(3)), "  (PreDefined Error Security)");
    EXPECT_EQ(Trimmed(run.Row(6)),
              "  Illegal Script FileName:  ZELK Automatically adds a .SCR Extension!");
    EXPECT_EQ(Trimmed(run.Row(9)), "  Tap a Key.");
  } else {
    ASSERT_TRUE(run.WaitForText("Hit a Key!")) << run.Screen();
    std::smatch shown;
    const std::string row4 = Trimmed(run.Row(4));
    ASSERT_TRUE(std::regex_match(row4, shown, std::regex(R"( Error:  (\d+)  at line:  (\d+))")))
        << run.Screen();
    const int code = std::stoi(shown[1]);
    std::cout << fault.name << ": the report shows code " << code << " at line " << shown[2]
              << "\n";
    EXPECT_NE(std::find(fault.codes.begin(), fault.codes.end(), code), fault.codes.end())
        << "code " << code;
    EXPECT_EQ(std::stoi(shown[2]), fault.location);

    // The report file says what the screen says.
    CrLfLines report = SplitCrLf(work.Read("ZELK30.ERR"));
    EXPECT_EQ(report.rest, "");
    ASSERT_EQ(report.lines.size(), 11u);
    const std::string codeText = std::string(shown[1]);
    const std::string locationText = std::string(shown[2]);
    EXPECT_TRUE(std::regex_match(
        report.lines[4], std::regex("            Error:  " + codeText +
                                    "  at Line:  " + locationText + "  on: .{10} at: .{8}")))
        << report.lines[4];
    // A file of its own, whatever stood at its name, for the caller's eyes only.
    const fs::file_status reportFile = fs::symlink_status(work.path() / "ZELK30.ERR");
    EXPECT_EQ(reportFile.type(), fs::file_type::regular);
    EXPECT_EQ(reportFile.permissions(), fs::perms::owner_read | fs::perms::owner_write);
    fs::remove(work.path() / "ZELK30.ERR");  // what is left is the fault's own doing
  }
  fault.leaves(work);

  run.Type("x");
  ASSERT_TRUE(run.WaitForText(kTitleText)) << run.Screen();
  QuitFromTitle(run);
}

INSTANTIATE_TEST_SUITE_P(Faults, DiskFaultE2e, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DiskFaultsE2e, ReportThatCannotBeWrittenEndsTheProgramWithOneLine) {
  test::TempDir work;
  // Not even root can create a file where a directory stands.
  fs::create_directory(work.path() / "ZELK30.ERR");
  TmuxRun run(work.path());
  ASSERT_TRUE(run.WaitForText(kBannerUp)) << run.Screen();
  run.Type("nodir/X\r");

  std::optional<int> status = run.WaitForExit(kPastBanner);
  ASSERT_TRUE(status.has_value()) << run.Screen();
  EXPECT_NE(*status, 0);
  EXPECT_LT(*status, 128) << "ended by a signal";
  EXPECT_TRUE(std::regex_match(run.Stderr(), std::regex("[^\n]*\\b75\\b[^\n]*\n"))) << run.Stderr();
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  // The report of the first error stays on the terminal.
  EXPECT_NE(run.Screen().find(" Error:  76  at line:  10"), std::string::npos) << run.Screen();
  EXPECT_TRUE(fs::is_directory(work.path() / "ZELK30.ERR"));
}

}  // namespace
}  // namespace lw::e2e
