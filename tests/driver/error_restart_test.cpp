// Run-time errors through the whole program: the monitor's road for each
// kind of failure, the restart at the title screen, and a fresh pass.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "driver/main_cycle.h"
#include "driver/screen_checks.h"
#include "platform/console.h"
#include "support/screen_reader.h"
#include "support/virtual_host.h"

namespace lw {
namespace {

using test::MemoryFileSystem;
using test::RowText;
using test::VirtualHost;
using namespace std::chrono_literals;

constexpr char kPassAfterName[] = "nnn nnnA\rB\rpw\rnnnnnn";
constexpr char kExamining[] = "                Examing Error";

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string GoodPass() {
  return std::string("GOOD\r") + kPassAfterName + "x";
}

// The script a run with no error makes from the same answers.
std::string CleanScript() {
  VirtualHost host;
  host.Type(GoodPass());
  RunLogwright(host);
  return host.files.Contents("GOOD.SCR");
}

// A run whose first passes fail, with what the user saw on the way.
struct ErrorRun {
  VirtualHost host;
  std::vector<Video> atKey;
  std::vector<Video> examined;  // at the first 2 s wait of each monitor
  RunResult result;
  std::vector<size_t> passStarts;  // the key read that starts each later pass
  Video lastShown;                 // at the last step of drawing

  ErrorRun(void (*inject)(MemoryFileSystem&), const std::vector<std::string>& failingNames,
           bool goodPassFollows) {
    if (inject) inject(host.files);
    std::string keys;
    for (const std::string& name : failingNames) {
      keys += name + "\rk";
      passStarts.push_back(keys.size());
    }
    if (goodPassFollows) keys += GoodPass();
    host.Type(keys);
    host.beforeKey = [this](const Video& video, const Console&) { atKey.push_back(video); };
    std::chrono::nanoseconds previous{0};
    host.onWait = [this, previous](const Video& video, const Console&,
                                   std::chrono::nanoseconds d) mutable {
      if (d == 2s && previous == 100ms) examined.push_back(video);
      previous = d;
    };
    host.onPace = [this](const Video& video, std::chrono::nanoseconds) { lastShown = video; };
    result = RunLogwright(host);
  }
};

TEST(ErrorRestart, EachFailureTakesItsRoadAndTheNextPassStartsAtTheTitle) {
  struct Case {
    const char* name;
    void (*inject)(MemoryFileSystem&);
    std::vector<std::string> failingNames;
    int code;
    int location;
    int dots;
    std::string verdict;
    int keptScriptLines;  // of FULL.SCR; -1 when no such file
    int exitStatus;
  };
  const std::string tooLong(300, 'n');
  const Case cases[] = {
      {"directory does not exist", nullptr, {"nodir/LOGON"}, 76, 10, 28, "Unknown", -1, 0},
      {"name too long for the file system",
       nullptr,
       {tooLong},
       53,
       10,
       20,
       "Found & Fixed!",
       -1,
       0},
      {"directory not writable",
       [](MemoryFileSystem& f) {
         f.AddDirectory("locked");
         f.FailCreate("locked/LOGON.SCR", EACCES);
       },
       {"locked/LOGON"},
       75,
       10,
       28,
       "Unknown",
       -1,
       0},
      {"read-only disk",
       [](MemoryFileSystem& f) {
         f.AddDirectory("ro");
         f.FailCreate("ro/LOGON.SCR", EROFS);
       },
       {"ro/LOGON"},
       70,
       10,
       28,
       "Unknown",
       -1,
       0},
      {"disk fills while the header is written",
       [](MemoryFileSystem& f) { f.FailWriteAfter("FULL.SCR", 2, ENOSPC); },
       {"FULL"},
       61,
       20,
       28,
       "Unknown",
       2,
       0},
      {"two reports in a row",
       [](MemoryFileSystem& f) {
         f.AddDirectory("locked");
         f.FailCreate("locked/B.SCR", EACCES);
       },
       {"nodir/A", "locked/B"},
       75,
       10,
       28,
       "Unknown",
       -1,
       0},
      {"report file cannot be created: disk full",
       [](MemoryFileSystem& f) { f.FailCreate("ZELK30.ERR", ENOSPC); },
       {"nodir/A"},
       51,
       0,
       28,
       "Unknown",
       -1,
       1},
      {"report file cannot be created: access denied",
       [](MemoryFileSystem& f) { f.FailCreate("ZELK30.ERR", EACCES); },
       {"nodir/A"},
       75,
       0,
       28,
       "Unknown",
       -1,
       1},
  };
  const std::string clean = CleanScript();
  ASSERT_FALSE(clean.empty());

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool restarts = c.exitStatus == 0;
    ErrorRun run(c.inject, c.failingNames, restarts);
    const MemoryFileSystem& files = run.host.files;

    EXPECT_EQ(run.result.exitStatus, c.exitStatus);
    EXPECT_EQ(run.host.Events(test::VirtualHost::Event::kTone).size(), 7 * c.failingNames.size());
    ASSERT_EQ(run.examined.size(), c.failingNames.size());
    for (const Video& video : run.examined) {
      EXPECT_EQ(Trimmed(RowText(video, 7)),
                kExamining + std::string(static_cast<size_t>(c.dots), '.') + c.verdict);
      EXPECT_NE(RowText(video, 3).find("ZELK Deluxe Error Monitor"), std::string::npos);
    }
    if (c.keptScriptLines >= 0) {
      EXPECT_EQ(files.Lines("FULL.SCR").size(), static_cast<size_t>(c.keptScriptLines));
    }

    if (!restarts) {
      // One line, and the program ends before the report's key.
      EXPECT_EQ(run.result.message.find('\n'), std::string::npos);
      EXPECT_NE(run.result.message.find(std::to_string(c.code)), std::string::npos)
          << run.result.message;
      EXPECT_EQ(run.host.KeysLeft(), 1u);
      EXPECT_FALSE(files.Exists("ZELK30.ERR"));
      continue;
    }
    EXPECT_EQ(run.result.message, "");
    EXPECT_EQ(run.host.KeysLeft(), 0u);

    const bool report = c.code != 53;
    EXPECT_EQ(files.Exists("ZELK30.ERR"), report);
    if (report) {
      std::vector<std::string> lines = files.Lines("ZELK30.ERR");
      ASSERT_EQ(lines.size(), 11u);
      const std::string error = "            Error: " + NumberText(c.code) +
                                " at Line: " + NumberText(c.location) + " on: ";
      EXPECT_EQ(lines[4].substr(0, error.size()), error);
      EXPECT_EQ(files.Creations("ZELK30.ERR"), static_cast<int>(c.failingNames.size()));
    }

    for (size_t pass = 0; pass < run.passStarts.size(); ++pass) {
      SCOPED_TRACE(pass);
      // The key that closed the monitor, then the title screen in full again.
      const Video& closing = run.atKey[run.passStarts[pass] - 1];
      EXPECT_EQ(Trimmed(RowText(closing, report ? 13 : 9)), report ? "Hit a Key!" : "  Tap a Key.");
      const Video& again = run.atKey[run.passStarts[pass]];
      test::ExpectTitleScreen(again);
      EXPECT_EQ(test::TextAt(again, 19, 7, 17), "SCRIPT FILENAME? ");
    }
    // Every question was asked again: the script is the one a clean run makes.
    EXPECT_EQ(files.Contents("GOOD.SCR"), clean);
  }
}

TEST(ErrorRestart, AHundredErrorsInARowThenANormalRunStillDrawEveryScreen) {
  const int errors = 100;
  std::vector<std::string> names(errors, "nodir/LOGON");
  ErrorRun run(nullptr, names, true);

  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_EQ(run.host.KeysLeft(), 0u);
  EXPECT_EQ(run.host.files.Creations("ZELK30.ERR"), errors);
  ASSERT_EQ(run.examined.size(), static_cast<size_t>(errors));
  // The hundredth monitor's window and report are drawn as the first were.
  const Video& lastExamined = run.examined.back();
  EXPECT_EQ(lastExamined.CharAt(2, 20), 0xC9);
  EXPECT_NE(RowText(lastExamined, 3).find("ZELK Deluxe Error Monitor"), std::string::npos);
  const Video& lastReport = run.atKey[run.passStarts.back() - 1];
  EXPECT_EQ(Trimmed(RowText(lastReport, 4)), " Error:  76  at line:  10");
  EXPECT_EQ(Trimmed(RowText(lastReport, 13)), "Hit a Key!");
  // The title screen of the normal pass, its script, and the closing screens.
  test::ExpectTitleScreen(run.atKey[run.passStarts.back()]);
  EXPECT_EQ(run.host.files.Contents("GOOD.SCR"), CleanScript());
  std::vector<std::chrono::nanoseconds> waits;
  for (const auto& event : run.host.Events(test::VirtualHost::Event::kWait)) {
    waits.push_back(event.duration);
  }
  const std::vector<std::chrono::nanoseconds> closing = {4s, 4s, 1s, 4s, 3s, 3s};
  ASSERT_GE(waits.size(), closing.size());
  EXPECT_EQ(std::vector<std::chrono::nanoseconds>(waits.end() - 6, waits.end()), closing);
  // The last window removed leaves the cleared screen of the closing screens.
  EXPECT_EQ(test::ScreenDump(run.lastShown), std::string(25, '\n'));
}

}  // namespace
}  // namespace lw
