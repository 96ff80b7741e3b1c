/*
 * Runs the script file name question against a simulated session with queued keys and an in-memory
 * disk. Keys are typed ahead, then AskScriptFileName reads the name, creates the file, writes the
 * header and goes through the follow-up questions in a single call. The results are read from the
 * answers, the files and `rig.seen`, the screens recorded as keys were read. Drawing the box is a
 * separate step, so the question can be asked again inside a box that is already there. An empty
 * name or a disk error leaves the call by an exception, and the tests check what state is left
 * behind.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/product.h"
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

// No stand-alone script, no log, no alarm, the closing key, not multilingual.
constexpr char kPlainAnswers[] = "nnnxn";

void ExpectAttr(const Video& video, int row, int col, int length, int attr) {
  for (int c = col; c < col + length; ++c) {
    EXPECT_EQ(video.AttrAt(row, c), attr) << "row " << row << " column " << c;
  }
}

// `text` may have at most 80 characters; beyond that the unsigned subtraction wraps round and the
// string constructor throws.
std::string Pad(const std::string& text) {
  return text + std::string(80 - text.size(), ' ');
}

TEST(DrawFileNameBox, DrawsTheHelpLineAndTheBoxCellForCell) {
  Rig rig;
  DrawFileNameBox(rig.s);
  const Video& v = rig.pc.video;

  // The line characters are separate strings so that no hex escape can run into a following letter
  // or digit that is also a hex digit.
  const std::string double3(3, '\xCD'), double48(48, '\xCD'), double70(70, '\xCD');
  EXPECT_EQ(RowText(v, 17),
            Pad("  \xD5" + double3 + "\xB5 SCRIPT FILENAME \xC6" + double48 + "\xB8"));
  for (int row : {18, 19, 20})
    EXPECT_EQ(RowText(v, row), Pad("  \xB3" + std::string(70, ' ') + "\xB3"));
  EXPECT_EQ(RowText(v, 21), Pad("  \xD4" + double70 + "\xBE"));
  EXPECT_EQ(RowText(v, 23),
            Pad("     SCRIPT FILENAME: PATH (Optional), NO EXTENSION, 8 CHARACTERS (Max)"));

  ExpectAttr(v, 17, 1, 7, 9);
  ExpectAttr(v, 17, 8, 16, 14);
  // The attribute changes back at column 24, the blank after the heading, one cell before the
  // frame resumes.
  ExpectAttr(v, 17, 24, 51, 9);
  for (int row = 18; row <= 21; ++row) ExpectAttr(v, row, 1, 74, 9);
  ExpectAttr(v, 23, 1, 71, 13);
  for (int row : {1, 16, 22, 24, 25}) EXPECT_EQ(RowText(v, row), std::string(80, ' '));
}

TEST(AskScriptFileName, MyboardCreatesTheScriptWithItsExactHeader) {
  Rig rig;
  DrawFileNameBox(rig.s);
  rig.host.Type("MYBOARD\r");
  rig.host.Type(kPlainAnswers);
  AskScriptFileName(rig.s);

  // Seven letters have been read by then, so index 7 is the screen before the eighth key, with the
  // whole name typed and not yet accepted.
  const Video& typing = rig.seen.at(7);  // as Enter is pressed
  EXPECT_EQ(TextAt(typing, 19, 1, 32), "  \xB3   SCRIPT FILENAME? MYBOARD  ");
  ExpectAttr(typing, 19, 7, 24, 7);

  EXPECT_EQ(rig.answers.scriptFileName, "MYBOARD");
  EXPECT_EQ(rig.host.files.Names(), std::vector<std::string>{"MYBOARD.SCR"});
  const std::string phone = product::kSupportPhone;
  // With the plain answers the script is exactly these six lines, the third holding a single
  // blank; the other tests count on that number.
  EXPECT_EQ(rig.host.files.Contents("MYBOARD.SCR"),
            ". Telix Script File Created by: ZELV 3.00 - by " +
                std::string(product::kAuthorCredit) +
                "\r\n"
                ". (Kelvane ZELV Support Board,  " +
                phone +
                ")\r\n"
                " \r\n"
                "timeout 180 failed\r\n"
                "CLEAR\r\n"
                "Message \" *** ZELK SCRIPT VERSION 3.00 - SUPPORT " +
                phone + " *** \"\r\n");
  // The file stays open after the call, ready for the lines that follow the header.
  EXPECT_TRUE(rig.script.IsOpen());
  EXPECT_EQ(rig.host.KeysLeft(), 0u);
  // The multilingual question's heading is what stays on screen.
  EXPECT_EQ(TextAt(rig.pc.video, 1, 24, 34), "Creating Telix Script: MYBOARD.SCR");
}

TEST(AskScriptFileName, TelixOptionsAndTheLanguageAnswerFallIntoTheHeader) {
  Rig rig;
  // In order: the name and Enter, yes to a stand-alone script, the entry 7 and Enter, yes to the
  // log, yes to the alarm, x as the closing key, yes to multilingual.
  rig.host.Type("b\ry7\ryyxy");
  AskScriptFileName(rig.s);
  const std::vector<std::string> lines = rig.host.files.Lines("b.SCR");
  ASSERT_EQ(lines.size(), 13u);
  // The three opening lines are skipped. `lines[10]` is compared with itself here just to hold its
  // place in the list; its start is checked separately below.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
            (std::vector<std::string>{"timeout 180 failed", "Dial \"7\"", "IfOnline GO",
                                      "GO:", "ONLog \"ZELKCALL.LOG\"", "ALARM", "CLEAR", lines[10],
                                      "waitfor \"hange\"", "send \"|\""}));
  EXPECT_EQ(lines[10].substr(0, 9), "Message \"");
  // The heading shows the name in capitals while the file keeps the case that was typed.
  EXPECT_EQ(TextAt(rig.pc.video, 1, 47, 5), "B.SCR");
}

TEST(AskScriptFileName, TheNameIsOneFieldAsTypedWithScrAppended) {
  struct Case {
    const char* typed;
    const char* name;
  };
  // Leading blanks and tabs are dropped and an unquoted name ends at the first comma. A quoted one
  // keeps its commas and ends at the closing quote, or at the end of the line when there is none,
  // and what follows the quote is ignored. The extension is added regardless, so BOARD.TXT becomes
  // BOARD.TXT.SCR.
  const Case cases[] = {
      {"BOARD.TXT", "BOARD.TXT"},
      {"myBoard", "myBoard"},  // not folded
      {"   \tMYBOARD", "MYBOARD"},
      {"HOME,WORK", "HOME"},
      {"AB  , CD", "AB  "},  // blanks before the comma stay
      {"LONGBOARDNAME1234", "LONGBOARDNAME1234"},
      {"bbs/ZELK", "bbs/ZELK"},
      {"\"MY,BOARD\"rest", "MY,BOARD"},
      {"  \"OPEN, QUOTE", "OPEN, QUOTE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Rig rig;
    // Needed by the case with a slash: creating a file does not create its directory.
    rig.host.files.AddDirectory("bbs");
    rig.host.Type(c.typed);
    rig.host.Type("\r");
    rig.host.Type(kPlainAnswers);
    AskScriptFileName(rig.s);
    EXPECT_EQ(rig.answers.scriptFileName, c.name);
    EXPECT_EQ(rig.host.files.Names(), std::vector<std::string>{std::string(c.name) + ".SCR"});
    EXPECT_EQ(rig.host.files.Lines(std::string(c.name) + ".SCR").size(), 6u);
  }
}

// A DOS path's backslashes lead into its directories on the disk; the screens
// show the name as it was typed.
TEST(AskScriptFileName, ABackslashInTheNameLeadsIntoADirectory) {
  Rig rig;
  rig.host.files.AddDirectory("sub");
  rig.host.Type("sub\\myboard\r");
  rig.host.Type(kPlainAnswers);
  AskScriptFileName(rig.s);
  EXPECT_EQ(rig.answers.scriptFileName, "sub\\myboard");
  EXPECT_EQ(rig.host.files.Names(), std::vector<std::string>{"sub/myboard.SCR"});
  EXPECT_EQ(rig.host.files.Lines("sub/myboard.SCR").size(), 6u);
  EXPECT_EQ(TextAt(rig.pc.video, 1, 47, 15), "SUB\\MYBOARD.SCR");

  Rig dos;
  // This disk has no such directory, so the creation must fail.
  dos.host.Type("C:\\TELIX\\MYBOARD\r");
  try {
    AskScriptFileName(dos.s);
    // Reached only when nothing was thrown; without it the test would pass silently.
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code, code::kPathNotFound);
    EXPECT_EQ(error.location, where::kCreate);
  }
  // The name is stored before the file is created, so it survives the failure.
  EXPECT_EQ(dos.answers.scriptFileName, "C:\\TELIX\\MYBOARD");
  EXPECT_TRUE(dos.host.files.Names().empty());
}

TEST(AskScriptFileName, AnEmptyNameAsksWhetherToQuitAndResumesInsideTheBox) {
  // Each of these gives an empty first field: nothing but blanks, a comma before any text, or a
  // pair of quotes with nothing between them.
  for (const char* typed : {"", "    ", "\t", ",MYBOARD", "  ,X", "\"\"B"}) {
    SCOPED_TRACE(typed);
    Rig rig;
    DrawFileNameBox(rig.s);
    rig.host.Type(typed);
    // The x answers the quit question; a key other than Escape resumes.
    rig.host.Type("\rx");
    EXPECT_THROW(AskScriptFileName(rig.s), ResumeAtFileName);
    EXPECT_TRUE(rig.host.files.Names().empty());
    EXPECT_EQ(TextAt(rig.seen.back(), 13, 14, 9), "Press ESC");

    // The main cycle asks again, without drawing the box.
    rig.host.Type("B\r");
    rig.host.Type(kPlainAnswers);
    // Dropping the earlier screens makes index 1 below mean the moment after B was typed, counted
    // from the second question.
    rig.seen.clear();
    AskScriptFileName(rig.s);
    const Video& typing = rig.seen.at(1);
    EXPECT_EQ(TextAt(typing, 19, 3, 22), "\xB3   SCRIPT FILENAME? B");
    EXPECT_EQ(typing.CharAt(19, 74), 0xB3);
    // The quit notice seen in row 13 has been wiped, while the box around the prompt is still
    // whole.
    EXPECT_EQ(RowText(typing, 13), std::string(80, ' '));
    EXPECT_EQ(rig.host.files.Names(), std::vector<std::string>{"B.SCR"});
  }
}

TEST(AskScriptFileName, EscapeAtTheEmptyNameEndsWithTheTitleWindowRemoved) {
  Rig rig;
  // Stands in for the title window the program has open at this point, so that its removal can be
  // seen in the count.
  OpenWindow(rig.pc, rig.windows, 5, 20, 5, 40, ColorAttr(15, 1), BoxFrame::kSingle,
             Shadow::kLowerLeft, Animation::kExplode);
  DrawFileNameBox(rig.s);
  // Enter gives the empty name and Escape, 0x1b, answers the quit question.
  rig.host.Type("\r\x1b");
  EXPECT_THROW(AskScriptFileName(rig.s), EndProgram);
  EXPECT_EQ(rig.windows.windowCount, 0);
  EXPECT_EQ(rig.host.CountWaits(std::chrono::seconds(3)), 1);
  for (uint16_t cell : rig.pc.video.cells()) ASSERT_EQ(cell, Video::Blank(7));
  EXPECT_TRUE(rig.host.files.Names().empty());
}

TEST(AskScriptFileName, AFileThatCannotBeCreatedGoesToTheErrorTrapBeforeAnyQuestion) {
  struct Case {
    const char* typed;
    int errnoValue;  // injected; 0 for a real missing directory
    int code;
  };
  for (Case c : {Case{"nodir/B", 0, code::kPathNotFound}, Case{"RO", EACCES, code::kAccessDenied},
                 Case{"RO", EROFS, code::kWriteProtected}}) {
    SCOPED_TRACE(c.typed);
    Rig rig;
    if (c.errnoValue) rig.host.files.FailCreate(std::string(c.typed) + ".SCR", c.errnoValue);
    rig.host.Type(c.typed);
    rig.host.Type("\r");
    rig.host.Type(kPlainAnswers);
    try {
      AskScriptFileName(rig.s);
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code, c.code);
      EXPECT_EQ(error.location, where::kCreate);
    }
    // None of the answer keys has been read, which proves that the file is created before the
    // first question is asked.
    EXPECT_EQ(rig.host.KeysLeft(), std::string(kPlainAnswers).size());
    EXPECT_FALSE(rig.script.IsOpen());
  }
}

TEST(AskScriptFileName, AFailedWriteNamesThePlaceOfTheLine) {
  struct Case {
    int goodLines;
    int location;
  };
  for (Case c : {Case{0, where::kHeader}, Case{3, where::kHeader}, Case{4, where::kHeaderMessage},
                 Case{5, where::kHeaderMessage}, Case{6, where::kMultilingual}}) {
    SCOPED_TRACE(c.goodLines);
    Rig rig;
    rig.host.files.FailWriteAfter("MYBOARD.SCR", c.goodLines, ENOSPC);
    // The final y matters: with n the script would end after six lines and the last case would
    // never reach a failing write.
    rig.host.Type("MYBOARD\rnnnxy");
    try {
      AskScriptFileName(rig.s);
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code, code::kDiskFull);
      EXPECT_EQ(error.location, c.location);
    }
    // The lines written before the failure stay in the file.
    EXPECT_EQ(rig.host.files.Lines("MYBOARD.SCR").size(), static_cast<size_t>(c.goodLines));
  }
}

}  // namespace
}  // namespace lw
