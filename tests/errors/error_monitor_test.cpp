/*
 * Runs the error monitor on a simulated machine and checks what it sounds, shows, waits for and
 * writes. MonitorRun does the whole run inside its constructor: it queues keys, hooks the waits
 * and the key read to copy the screen at those moments, then calls ErrorMonitor, so a test only
 * has to inspect the copies and the host afterwards. The last test sets up its host by hand,
 * because there the monitor throws, and a throwing constructor would leave no object to inspect.
 */
#include "errors/error_monitor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "screen/window_text.h"
#include "support/screen_reader.h"
#include "support/virtual_host.h"

namespace lw {
namespace {

using test::RowText;
using test::TextAt;
using test::VirtualHost;
using namespace std::chrono_literals;

// For an all-blank row the search gives npos, and npos + 1 wraps to 0, so everything is erased.
// The blank-row checks below count on that empty result.
std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// One run of the monitor on its own, with what the user saw on the way.
struct MonitorRun {
  // The order of the members matters: pc is built on host, and the vectors must exist before the
  // constructor body runs the monitor, whose hooks fill them.
  VirtualHost host;
  Pc pc{host};
  WindowStack windows;
  std::vector<Video> atWait;
  std::vector<std::chrono::nanoseconds> waits;
  // Overwritten whenever the key hook fires, so it keeps the screen of the last key read.
  Video atKey;

  explicit MonitorRun(const RuntimeError& error) {
    // One key more than the monitor should take, so that a second read shows up in KeysLeft().
    host.Type("k!");
    // The hooks must be in place before ErrorMonitor is called, or the first waits would go
    // unrecorded. They capture this object's address, so it must not be copied or moved while they
    // can still fire.
    host.onWait = [this](const Video& video, const Console&, std::chrono::nanoseconds d) {
      atWait.push_back(video);
      waits.push_back(d);
    };
    host.beforeKey = [this](const Video& video, const Console&) { atKey = video; };
    ErrorMonitor(pc, windows, error);
  }
};

TEST(ErrorMonitor, SoundsExaminesAndGivesItsVerdictByCode) {
  struct Case {
    int code;
    int dots;
    std::string verdict;
  };
  // Code 53 ends after 20 dots with a verdict of its own; the other two codes run to 28 dots and
  // come out as unknown.
  for (Case c :
       {Case{53, 20, "Found & Fixed!"}, Case{76, 28, "Unknown"}, Case{61, 28, "Unknown"}}) {
    SCOPED_TRACE(c.code);
    MonitorRun run(RuntimeError(c.code, 10));

    std::vector<int> tones;
    for (const auto& tone : run.host.Events(test::VirtualHost::Event::kTone)) {
      tones.push_back(tone.value);
      // 2 / 18.2 s is about 109.89 ms, cut to 109890109 ns. The comparison is exact, so a length
      // rounded up instead would fail by one nanosecond.
      EXPECT_EQ(tone.duration, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::duration<double>(2 / 18.2)));
    }
    EXPECT_EQ(tones, (std::vector<int>{100, 200, 300, 400, 500, 600, 700}));

    // One 0.1 s wait after each dot, then 2 s with the window, 2 s without.
    std::vector<std::chrono::nanoseconds> waits(static_cast<size_t>(c.dots), 100ms);
    // This makes 22 waits for code 53 and 30 for the others. The indexes into atWait below depend
    // on that layout.
    waits.push_back(2s);
    waits.push_back(2s);
    EXPECT_EQ(run.waits, waits);

    // The first wait follows the first dot, so this copy has the window and a single dot.
    const Video& first = run.atWait.front();
    std::string title = RowText(first, 3);
    size_t at = title.find("ZELK Deluxe Error Monitor");
    ASSERT_NE(at, std::string::npos) << test::ScreenDump(first);
    // The string counts from 0 and the screen's columns from 1, hence the + 1.
    EXPECT_EQ(first.AttrAt(3, static_cast<int>(at) + 1), ColorAttr(15, 4));
    EXPECT_EQ(first.CharAt(2, 20), 0xC9);
    EXPECT_EQ(first.CharAt(4, 59), 0xBC);
    EXPECT_EQ(Trimmed(RowText(first, 7)), "                Examing Error.");

    const std::string examined =
        "                Examing Error" + std::string(static_cast<size_t>(c.dots), '.') + c.verdict;
    // Copies 0 to dots - 1 belong to the dots, so index dots is the first 2 s wait, with the
    // verdict already printed: index 20 for code 53.
    const Video& withWindow = run.atWait[static_cast<size_t>(c.dots)];
    EXPECT_EQ(Trimmed(RowText(withWindow, 7)), examined);
    // Sixteen blanks put the text at column 17 and its 13 letters and space end at 29, so the dots
    // start at 30. With 20 dots the last is at column 49 and the verdict, in its own colour,
    // starts at 50.
    EXPECT_EQ(withWindow.AttrAt(7, 17), 14);
    EXPECT_EQ(withWindow.AttrAt(7, 30 + c.dots - 1), 14);
    EXPECT_EQ(withWindow.AttrAt(7, 30 + c.dots), 10);
    // The window goes, the examining row stays.
    const Video& afterWindow = run.atWait.back();
    EXPECT_EQ(RowText(afterWindow, 3).find("ZELK Deluxe"), std::string::npos);
    EXPECT_EQ(Trimmed(RowText(afterWindow, 7)), examined);
    EXPECT_EQ(run.windows.windowCount, 0);

    // One key closes the report or the notice.
    EXPECT_EQ(run.host.KeysLeft(), 1u);
    EXPECT_EQ(run.host.files.Exists("ZELK30.ERR"), c.code != 53);
  }
}

TEST(ErrorMonitor, ReportScreenShowsCodeAndLocationInTheirColours) {
  MonitorRun run(RuntimeError(76, 10));
  const Video& v = run.atKey;
  for (int row : {1, 2, 3, 5, 7, 10, 11, 12, 14}) {
    EXPECT_EQ(Trimmed(RowText(v, row)), "") << "row " << row << "\n" << test::ScreenDump(v);
  }
  EXPECT_EQ(Trimmed(RowText(v, 4)), " Error:  76  at line:  10");
  EXPECT_EQ(Trimmed(RowText(v, 6)), " Upload: ZELK30.ERR to Kelvane!");
  EXPECT_EQ(Trimmed(RowText(v, 8)), "     If you feel this \"Error\" is a actual Bug, then Upload");
  EXPECT_NE(Trimmed(RowText(v, 9)), "");
  EXPECT_EQ(Trimmed(RowText(v, 13)), "Hit a Key!");

  struct Cell {
    int row;
    int col;
    int attr;
  };
  // Column 23 of row 4 is the blank in front of the 10, so the number's colour has to cover its
  // leading space too. The cell at row 20 lies below the text and checks the colour the screen was
  // cleared to.
  for (Cell cell : {Cell{4, 2, 12}, Cell{4, 10, 14}, Cell{4, 14, 12}, Cell{4, 23, 14},
                    Cell{6, 2, 9}, Cell{6, 10, 11}, Cell{6, 21, 12}, Cell{8, 6, 7}, Cell{9, 6, 7},
                    Cell{13, 1, 10}, Cell{20, 40, 12}}) {
    EXPECT_EQ(v.AttrAt(cell.row, cell.col), cell.attr)
        << "row " << cell.row << " column " << cell.col;
  }
}

TEST(ErrorMonitor, ReportFileHoldsElevenLinesInCrLfWithTheErrorOnLineFive) {
  MonitorRun run(RuntimeError(61, 100));
  std::vector<std::string> lines = run.host.files.Lines("ZELK30.ERR");
  ASSERT_EQ(lines.size(), 11u);
  std::string bytes = run.host.files.Contents("ZELK30.ERR");
  // Shows that the last line is ended as well. The size check above has to stop the test first:
  // with fewer than two bytes the subtraction would wrap and substr would throw.
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

  // Blank lines hold one space, not nothing. The indexes count from 0, so the message adds 1 to
  // give the line number.
  for (size_t blank : {0u, 2u, 3u, 5u, 6u, 8u, 10u}) EXPECT_EQ(lines[blank], " ") << blank + 1;
  EXPECT_EQ(lines[1], "                          ZELK 3.0 (Error Report)");
  // The clock as it stood when the report was written (no wait since).
  DateTime when = run.host.Now();
  EXPECT_EQ(lines[4], "            Error:  61  at Line:  100  on: " + DateText(when) +
                          " at: " + TimeText(when));
  // The line above is built with DateText itself and would accept any date format; this pins it to
  // month, day and year.
  EXPECT_EQ(DateText(when), "03-14-1988");
  EXPECT_GT(Trimmed(lines[7]).size(), 1u);
  EXPECT_GT(Trimmed(lines[9]).size(), 1u);
}

TEST(ErrorMonitor, IllegalFileNameNoticeWritesNoReport) {
  MonitorRun run(RuntimeError(53, 10));
  const Video& v = run.atKey;
  EXPECT_EQ(Trimmed(RowText(v, 3)), "  (PreDefined Error Security)");
  EXPECT_EQ(Trimmed(RowText(v, 6)),
            "  Illegal Script FileName:  ZELK Automatically adds a .SCR Extension!");
  EXPECT_EQ(Trimmed(RowText(v, 9)), "  Tap a Key.");
  for (int row : {1, 2, 4, 5, 7, 8, 10}) EXPECT_EQ(Trimmed(RowText(v, row)), "") << row;
  EXPECT_EQ(v.AttrAt(3, 3), 10);
  EXPECT_EQ(v.AttrAt(6, 3), 12);
  // Column 29 is the Z of ZELK, where the colour changes after the label and two blanks.
  EXPECT_EQ(v.AttrAt(6, 29), 14);
  EXPECT_EQ(v.AttrAt(9, 3), ColorAttr(27, 0));
  EXPECT_EQ(v.AttrAt(20, 1), 10);
  // No file under any name, not just no ZELK30.ERR.
  EXPECT_TRUE(run.host.files.Names().empty());
}

// A failure of the report file is not trapped again: it leaves the monitor
// before the closing key.
TEST(ErrorMonitor, ReportFileFailureEscapesWithItsCode) {
  struct Case {
    const char* name;
    void (*inject)(test::MemoryFileSystem&);
    int code;
  };
  // The same errno gives different codes by the step that fails: ENOSPC is 51 when the file is
  // created but 61 when it is written.
  const Case cases[] = {
      {"create, disk full", [](test::MemoryFileSystem& f) { f.FailCreate("ZELK30.ERR", ENOSPC); },
       51},
      {"create, access denied",
       [](test::MemoryFileSystem& f) { f.FailCreate("ZELK30.ERR", EACCES); }, 75},
      {"write, disk full",
       [](test::MemoryFileSystem& f) { f.FailWriteAfter("ZELK30.ERR", 4, ENOSPC); }, 61},
      {"close, device error", [](test::MemoryFileSystem& f) { f.FailClose("ZELK30.ERR", EIO); },
       72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::VirtualHost host;
    host.Press('k');
    Pc pc(host);
    WindowStack windows;
    // The report stands whole or not at all: the last one stays as it was.
    auto last = host.files.CreateWhole("ZELK30.ERR");
    last->WriteLine("the last report");
    last->Close();
    // The faults go by file name, so they are set only after the earlier report is written and
    // closed; otherwise they could hit the setup itself.
    c.inject(host.files);
    try {
      // Code 76 is none of the expected codes, so the original error thrown back could not pass
      // for the file's failure.
      ErrorMonitor(pc, windows, RuntimeError(76, 10));
      ADD_FAILURE() << "the monitor returned";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code, c.code);
    }
    // The single key is still queued, so the monitor left before reading it.
    EXPECT_EQ(host.KeysLeft(), 1u);
    EXPECT_EQ(host.files.OpenFiles(), 0);
    EXPECT_EQ(host.files.Lines("ZELK30.ERR"), std::vector<std::string>{"the last report"});
  }
}

}  // namespace
}  // namespace lw
