/*
 * Drives the questionnaire's screens with scripted keys and checks the text, colours, cursor,
 * stored answers and pauses they leave behind. A test builds a fresh rig, sets answers or leftover
 * screen text, queues keys on the virtual host and then calls one question or display function.
 * The rig copies the screen just before a key is taken, so `seen` shows the prompt as the user met
 * it, while `pc.video` shows the final state. Keys must be queued before the call, because a key
 * read with none left throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "screen/window_text.h"
#include "screen/windows.h"
#include "script/questionnaire.h"
#include "support/screen_reader.h"
#include "support/session_rig.h"
#include "support/virtual_host.h"

namespace lw {
namespace {

using test::RowText;
using test::TextAt;

using Rig = test::WatchedRig;

// Widens a text to a full 80-column row so it can be compared with RowText, which keeps trailing
// blanks. The text must be at most 80 characters, since the subtraction is unsigned and would wrap
// to a huge count.
std::string Pad(const std::string& text) {
  return text + std::string(80 - text.size(), ' ');
}

// Checks `length` cells from `col` on; screen columns count from 1, so col 12 with length 6 covers
// columns 12 to 17.
void ExpectAttr(const Video& video, int row, int col, int length, int attr) {
  for (int c = col; c < col + length; ++c) {
    EXPECT_EQ(video.AttrAt(row, c), attr) << "row " << row << " column " << c;
  }
}

TEST(AskProtocol, EitherCaseChoosesTheProtocolShowsItAndWaitsOneSecond) {
  struct Case {
    const char* key;
    const char* choice;
    const char* code;
    const char* shown;
  };
  for (Case c : {Case{"y", "Y", "YM", "Ymodem"}, Case{"Y", "Y", "YM", "Ymodem"},
                 Case{"x", "X", "XM", "Xmodem"}, Case{"X", "X", "XM", "Xmodem"},
                 Case{"a", "A", "AS", "Ascii"}, Case{"A", "A", "AS", "Ascii"}}) {
    SCOPED_TRACE(c.key);
    Rig rig;
    // Starts from a value that no case expects, so a matching answer proves that the question
    // stored it.
    rig.answers.protocolChoice = "Z";
    // Text on row 10 lies outside what the question draws; finding that row blank afterwards shows
    // that the old screen was cleared.
    rig.pc.console.Locate(10, 1);
    rig.pc.console.Print("left over from the scan questions");
    rig.host.Type(c.key);
    AskProtocol(rig.s);

    EXPECT_EQ(rig.answers.protocolChoice, c.choice);
    EXPECT_EQ(rig.answers.protocolCode, c.code);
    const Video& v = rig.pc.video;
    EXPECT_EQ(RowText(v, 1), Pad("Protocol Choice:"));
    ExpectAttr(v, 1, 1, 16, 14);
    EXPECT_EQ(RowText(v, 2), std::string(80, ' '));
    EXPECT_EQ(RowText(v, 3), Pad("                (Y)modem          <A>scii          <X>modem"));
    ExpectAttr(v, 3, 1, 59, 11);
    EXPECT_EQ(RowText(v, 10), std::string(80, ' '));
    std::string shown = c.shown;
    // The label takes 11 columns and one blank follows the name, hence 12 more than the name: 18
    // columns for "Ymodem".
    EXPECT_EQ(TextAt(v, 6, 1, 12 + static_cast<int>(shown.size())), " Protocol: " + shown + " ");
    ExpectAttr(v, 6, 1, 11, 10);
    ExpectAttr(v, 6, 12, static_cast<int>(shown.size()), 12);
    EXPECT_EQ(rig.pc.console.row(), 7);

    // The pause comes after the name is shown, once.
    EXPECT_EQ(rig.host.CountWaits(std::chrono::seconds(1)), 1);
    ASSERT_FALSE(rig.host.events.empty());
    EXPECT_EQ(rig.host.events.back().kind, test::VirtualHost::Event::kWait);
  }
}

TEST(AskProtocol, OtherKeysAndEscapeChangeNothingOnScreen) {
  Rig rig;
  // Five refused keys (Escape, q, Z, 5, Enter) and then the accepted x make six key reads.
  rig.host.Type("\x1bqZ5\rx");
  AskProtocol(rig.s);
  ASSERT_EQ(rig.seen.size(), 6u);
  // Screen 0 precedes the first key and screen i follows i refused keys, so any echo or message
  // would show up as a difference.
  for (size_t i = 1; i < rig.seen.size(); ++i) {
    EXPECT_EQ(rig.seen[i].cells(), rig.seen[0].cells()) << "after refused key " << i;
  }
  EXPECT_EQ(TextAt(rig.seen[0], 6, 1, 12), " Protocol:  ");
  EXPECT_EQ(rig.answers.protocolChoice, "X");
  EXPECT_EQ(rig.host.CountWaits(std::chrono::seconds(1)), 1);
}

TEST(AskMultilingual, HeadingNamesTheScriptInUpperCase) {
  Rig rig;
  rig.answers.scriptFileName = "c:\\bbs/My Board.txt";
  rig.host.Type("n");
  AskMultilingual(rig.s);
  const Video& v = rig.seen.at(0);
  // Folding leaves both kinds of slash alone, and ".SCR" is added even after ".TXT". The colours
  // split after 23 and 46 columns, so the 69-character heading leaves 23 for the file name.
  std::string heading = "             ZELV (TM) Creating Telix Script: C:\\BBS/MY BOARD.TXT.SCR";
  EXPECT_EQ(RowText(v, 1), Pad(heading));
  ExpectAttr(v, 1, 1, 23, 10);
  ExpectAttr(v, 1, 24, 23, 15);
  ExpectAttr(v, 1, 47, static_cast<int>(heading.size()) - 46, 9);
  EXPECT_EQ(RowText(v, 4), Pad("Multilingual Board     <y/n>: "));
  ExpectAttr(v, 4, 1, 30, 11);
}

TEST(AskMultilingual, YesWritesTheLanguageAnswerAndNoWritesNothing) {
  struct Case {
    const char* keys;
    const char* field;
    const char* shown;
    std::vector<std::string> lines;
  };
  // The stored field keeps the case of the key typed. In the last case the literal is split
  // because "\x1b5" would be read as one longer hex escape; its keys are ?, Escape, 5 and N.
  const Case cases[] = {
      {"y", "y", "Yes", {"waitfor \"hange\"", "send \"|\""}},
      {"Y", "Y", "Yes", {"waitfor \"hange\"", "send \"|\""}},
      {"n", "n", "No", {}},
      {"N", "N", "No", {}},
      {"?\x1b"
       "5N",
       "N",
       "No",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Rig rig;
    rig.answers.scriptFileName = "B";
    // The script has to be open before the question runs, as a yes writes its two lines there at
    // once.
    rig.script.Create(rig.host.files, "B.SCR");
    rig.host.Type(c.keys);
    AskMultilingual(rig.s);
    EXPECT_EQ(rig.answers.multilingual, c.field);
    EXPECT_EQ(rig.host.files.Lines("B.SCR"), c.lines);
    std::string shown = c.shown;
    // Compares four columns so that "No" must be followed by two blanks, with nothing else left
    // beside it.
    EXPECT_EQ(TextAt(rig.pc.video, 4, 31, 4), shown + std::string(4 - shown.size(), ' '));
    ExpectAttr(rig.pc.video, 4, 31, static_cast<int>(shown.size()), 7);
    EXPECT_EQ(rig.pc.console.row(), 5);
    for (size_t i = 1; i < rig.seen.size(); ++i) {
      EXPECT_EQ(rig.seen[i].cells(), rig.seen[0].cells()) << "after refused key " << i;
    }
  }
}

constexpr char kResumeLine[] = "             Press ESCape to Quit, or any other key to resume.";

TEST(QuitOrResume, AsksInThreeColoursOnRow13) {
  Rig rig;
  rig.host.Type("x");
  // QuitOrResume reports the choice by exception: ResumeAtFileName here, EndProgram after Escape.
  // The prompt is therefore checked in the screen saved at the key read, as resuming blanks the
  // row.
  EXPECT_THROW(QuitOrResume(rig.s), ResumeAtFileName);
  const Video& v = rig.seen.at(0);
  EXPECT_EQ(TextAt(v, 13, 1, 63), std::string(kResumeLine) + " ");
  // The middle colour covers columns 19 to 22, the blank before "ESC" and those three letters;
  // "ape" is already back in grey.
  ExpectAttr(v, 13, 1, 18, 7);
  ExpectAttr(v, 13, 19, 4, 14);
  ExpectAttr(v, 13, 23, 40, 7);
  EXPECT_EQ(rig.host.Events(test::VirtualHost::Event::kKeyRead).size(), 1u);
}

TEST(QuitOrResume, AnyKeyButEscapeBlanksRow13AndResumesAtTheName) {
  for (Key key : {Key{'x'}, kEnter, Key{' '}, kLeftArrow}) {
    SCOPED_TRACE(key);
    Rig rig;
    rig.pc.console.Locate(19, 7);
    rig.pc.console.Print("SCRIPT FILENAME? ");
    // Eleven characters from column 70 end exactly at column 80, so the row shows how far the
    // blanking reaches without wrapping.
    rig.pc.console.Locate(13, 70);
    rig.pc.console.Print("abcdefghijk");  // beyond the 64 blanks: stays
    rig.host.Press(key);
    EXPECT_THROW(QuitOrResume(rig.s), ResumeAtFileName);
    EXPECT_EQ(RowText(rig.pc.video, 13), std::string(69, ' ') + "abcdefghijk");
    ExpectAttr(rig.pc.video, 13, 1, 64, 7);
    EXPECT_EQ(rig.pc.console.row(), 14);
    EXPECT_EQ(rig.pc.console.col(), 1);
    EXPECT_EQ(TextAt(rig.pc.video, 19, 7, 16), "SCRIPT FILENAME?");
    EXPECT_EQ(rig.host.CountWaits(std::chrono::seconds(3)), 0);
  }
}

TEST(QuitOrResume, EscapeRemovesTheTitleWindowWaitsThreeSecondsAndClears) {
  Rig rig;
  // Gives Escape an open window to remove; without it the window count would be zero from the
  // start and prove nothing.
  OpenWindow(rig.pc, rig.windows, 5, 20, 5, 40, ColorAttr(15, 1), BoxFrame::kSingle,
             Shadow::kLowerLeft, Animation::kExplode);
  rig.host.Press(kEscape);
  EXPECT_THROW(QuitOrResume(rig.s), EndProgram);
  EXPECT_EQ(rig.windows.windowCount, 0);
  ASSERT_FALSE(rig.host.events.empty());
  const auto& last = rig.host.events.back();
  EXPECT_EQ(last.kind, test::VirtualHost::Event::kWait);
  EXPECT_EQ(last.duration, std::chrono::seconds(3));
  // Compares whole cells, so a blank left in another colour fails too; ASSERT stops at the first
  // bad cell instead of reporting the entire screen.
  for (uint16_t cell : rig.pc.video.cells()) ASSERT_EQ(cell, Video::Blank(7));
}

TEST(ShowScanArea, NamesTheAreaAndLeavesGreen) {
  struct Case {
    const char* area;
    const char* shown;
  };
  for (Case c : {Case{"U", "Upload Dir Only"}, Case{"u", "Upload Dir Only"},
                 Case{"A", "Every Directory"}, Case{"a", "Every Directory"}}) {
    SCOPED_TRACE(c.area);
    Rig rig;
    rig.answers.fileScanArea = c.area;
    rig.pc.console.Locate(9, 1);
    ShowScanArea(rig.s);
    // An 18-column label, a 15-column name and one closing blank make 34; both area names happen
    // to be 15 characters long.
    EXPECT_EQ(TextAt(rig.pc.video, 9, 1, 34), std::string("Files Scan (New): ") + c.shown + " ");
    ExpectAttr(rig.pc.video, 9, 1, 18, 10);
    ExpectAttr(rig.pc.video, 9, 19, 15, 14);
    EXPECT_EQ(rig.pc.console.row(), 10);
    // The name is drawn in 14, so finding 10 here means that the colour was set back after it.
    EXPECT_EQ(rig.pc.console.foreground(), 10);
  }
}

TEST(ShowDownloadSummary, NamesTheProtocolCountsTheFilesAndLeavesYellow) {
  struct Case {
    const char* choice;
    int count;
    std::string protocolRow;
    std::string countRow;
  };
  // "Z" stands for no chosen protocol and gives "None"; the count of 12 checks that a second digit
  // shifts the rest of the row.
  const Case cases[] = {
      {"Y", 1, "   File Protocol: Ymodem", " Files Receiving: 1 Selected"},
      {"X", 2, "   File Protocol: Xmodem", " Files Receiving: 2 Selected"},
      {"A", 3, "   File Protocol: Ascii.", " Files Receiving: 3 Selected"},
      {"Z", 12, "   File Protocol: None", " Files Receiving: 12 Selected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    Rig rig;
    rig.answers.protocolChoice = c.choice;
    rig.answers.downloadCount = c.count;
    rig.pc.console.Locate(11, 1);
    ShowDownloadSummary(rig.s);
    const Video& v = rig.pc.video;
    EXPECT_EQ(RowText(v, 11), Pad(c.protocolRow));
    EXPECT_EQ(RowText(v, 12), Pad(c.countRow));
    ExpectAttr(v, 11, 1, 18, 10);
    ExpectAttr(v, 11, 19, static_cast<int>(c.protocolRow.size()) - 18, 14);
    ExpectAttr(v, 12, 1, 17, 10);
    // Yellow begins at the blank before the count, one column earlier than the number itself: with
    // 12 files the row has 29 characters, so columns 18 to 29 are checked.
    ExpectAttr(v, 12, 18, static_cast<int>(c.countRow.size()) - 17, 14);
    EXPECT_EQ(rig.pc.console.row(), 13);
    EXPECT_EQ(rig.pc.console.foreground(), 14);
  }
}

}  // namespace
}  // namespace lw
