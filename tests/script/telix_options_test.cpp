/*
 * Checks the options screen: the stand-alone, call log and alarm questions, the dial entry, the
 * help window and the way out by Escape. A rig with an open script gets its keys queued,
 * AskTelixOptions runs through the questions to the closing key, and the tests then compare script
 * lines, answers and screens. rig.seen[n] is the screen just before key n is read, counted from 0,
 * so the indexes used here depend on the exact key strings. Changing a key string means counting
 * them again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "screen/windows.h"
#include "script/lines.h"
#include "script/questionnaire.h"
#include "support/screen_reader.h"
#include "support/session_rig.h"
#include "support/virtual_host.h"

namespace lw {
namespace {

using test::RowText;
using test::TextAt;

// The options screen's world, with the script already created.
struct Rig : test::WatchedRig {
  Rig() : WatchedRig(true) {}
};

// An empty text demands a blank row. The text must not exceed 80 characters, because the unsigned
// subtraction would wrap.
void ExpectRow(const Video& video, int row, const std::string& text) {
  EXPECT_EQ(RowText(video, row), text + std::string(80 - text.size(), ' ')) << "row " << row;
}

// Starts at column col, counted from 1, and checks length cells, naming each wrong one.
void ExpectAttr(const Video& video, int row, int col, int length, int attr) {
  for (int c = col; c < col + length; ++c) {
    EXPECT_EQ(video.AttrAt(row, c), attr) << "row " << row << " column " << c;
  }
}

TEST(AskTelixOptions, AnswersWriteTheirLinesInOrder) {
  struct Case {
    std::string keys;  // the three questions and the closing key
    std::string standAlone, dialEntry, logCall, alarm;
    std::vector<std::string> lines;
  };
  const std::string log = "ONLog \"ZELKCALL.LOG\"";
  // A filled dial entry brings three lines ahead of the log and alarm lines: Dial, the jump to GO
  // and the GO label itself. In the quoted entry the comma is kept and the 3 after the closing
  // quote is dropped. In the case with ", 9" the blanks before it were already an empty entry, so
  // those keys and the Enter after them meet the stand-alone question, which refuses them; "y4"
  // then answers it.
  const Case cases[] = {
      {"nnnx", "n", "", "n", "n", {}},
      {"y7\ryyx", "y", "7", "y", "y", {"Dial \"7\"", "IfOnline GO", "GO:", log, "ALARM"}},
      {"NYNx", "N", "", "Y", "N", {log}},
      {"nnYx", "n", "", "n", "Y", {"ALARM"}},
      // the entry is written as typed, never checked against 1-150
      {"Y200\rnnx", "Y", "200", "n", "n", {"Dial \"200\"", "IfOnline GO", "GO:"}},
      {"yBoard A\rnnx", "y", "Board A", "n", "n", {"Dial \"Board A\"", "IfOnline GO", "GO:"}},
      // one field of the line: leading blanks dropped, cut at a comma, quotes
      {"y12,5\rnnx", "y", "12", "n", "n", {"Dial \"12\"", "IfOnline GO", "GO:"}},
      {"y  12\rnnx", "y", "12", "n", "n", {"Dial \"12\"", "IfOnline GO", "GO:"}},
      {"y\"1,2\"3\rnnx", "y", "1,2", "n", "n", {"Dial \"1,2\"", "IfOnline GO", "GO:"}},
      // an empty entry asks the stand-alone question again
      {"y\rnnnx", "n", "", "n", "n", {}},
      {"y   \r, 9\ry4\rnnx", "y", "4", "n", "n", {"Dial \"4\"", "IfOnline GO", "GO:"}},
      // refused keys, Escape at the log and alarm questions among them
      {"z\r5n\x1bqn\x1bRnx", "n", "", "n", "n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Rig rig;
    rig.host.Type(c.keys);
    AskTelixOptions(rig.s);
    EXPECT_EQ(rig.Lines(), c.lines);
    // Also proves that the closing key was read, as it is the last one in each string.
    EXPECT_EQ(rig.host.KeysLeft(), 0u);
    EXPECT_EQ(rig.answers.standAloneScript, c.standAlone);
    EXPECT_EQ(rig.answers.dialEntry, c.dialEntry);
    EXPECT_EQ(rig.answers.logCall, c.logCall);
    EXPECT_EQ(rig.answers.alarmOnConnect, c.alarm);
  }
}

TEST(AskTelixOptions, ScreenAtTheClosingKey) {
  struct Case {
    const char* keys;
    const char* answer;  // the same for all three questions
    bool logRow;
  };
  for (Case c : {Case{"y7\ryy", "Yes", true}, Case{"nnn", "No", false}}) {
    SCOPED_TRACE(c.keys);
    Rig rig;
    // Fills the screen with a colour the options screen doesn't use, then returns to 7 on 0, so
    // any cell that is not cleared stands out.
    rig.pc.console.Color(13, 2);
    rig.pc.console.Cls();
    rig.pc.console.Color(7, 0);
    rig.host.Type(c.keys);
    rig.host.Type("x");
    AskTelixOptions(rig.s);
    // The closing "x" is the last key, so the last snapshot is the finished screen waiting for it.
    const Video& v = rig.seen.back();
    std::string answer = c.answer;

    // the options window with its title
    EXPECT_EQ(v.CharAt(1, 20), 0xDA);
    EXPECT_EQ(v.CharAt(1, 59), 0xBF);
    EXPECT_EQ(v.CharAt(5, 20), 0xC0);
    EXPECT_EQ(v.CharAt(5, 59), 0xD9);
    EXPECT_EQ(TextAt(v, 3, 21, 38), "         TELIX PROGRAM OPTIONS        ");
    ExpectAttr(v, 3, 20, 40, 31);
    EXPECT_EQ(rig.windows.windowCount, 1);

    ExpectRow(v, 8, "                          <?> Standalone Script Help!");
    // Only the question mark, at column 28, is highlighted; the brackets on either side keep
    // colour 7.
    ExpectAttr(v, 8, 1, 27, 7);
    ExpectAttr(v, 8, 28, 1, 12);
    ExpectAttr(v, 8, 29, 1, 7);
    ExpectAttr(v, 8, 30, 24, 14);

    ExpectRow(v, 15, "Create Stand-alone Script?    <y/n>: " + answer);
    // Blank in both cases. With "y7" the prompt was shown here, but its 38 columns and the one
    // digit fall within the 41 that are blanked afterwards.
    ExpectRow(v, 16, "");
    ExpectRow(v, 17, "Turn Log: ON, to Record Call? <y/n>: " + answer);
    ExpectRow(v, 19, "Turn Alarm: ON at Connection? <y/n>: " + answer);
    for (int row : {15, 17, 19}) {
      // Each question takes 37 columns including its last blank, so the answers start at column
      // 38.
      ExpectAttr(v, row, 1, 37, 11);
      ExpectAttr(v, row, 38, static_cast<int>(answer.size()), 14);
    }
    if (c.logRow) {
      ExpectRow(v, 18, "Logging Call too: ZELKCALL.LOG");
      ExpectAttr(v, 18, 1, 18, 9);
      ExpectAttr(v, 18, 19, 12, 14);
    } else {
      ExpectRow(v, 18, "");
    }
    ExpectRow(v, 22, "Hit a key.");
    ExpectAttr(v, 22, 1, 10, 15);
    // the screen was cleared first: nothing of the magenta-on-green page is left
    for (int row : {7, 9, 10, 11, 12, 13, 14, 20, 21, 23, 24, 25}) {
      ExpectRow(v, row, "");
      // The text check alone would accept blanks on a green background.
      ExpectAttr(v, row, 1, 80, 7);
    }
  }
}

TEST(AskTelixOptions, DialPromptEchoesAndIsBlankedOverFortyOneColumns) {
  Rig rig;
  rig.host.Type("y12345\rnnx");
  AskTelixOptions(rig.s);
  // Key 0 is "y" and keys 1 to 5 are the digits, so key 6 is Enter and key 7 answers the log
  // question.
  const Video& typing = rig.seen.at(6);  // as Enter is pressed
  ExpectRow(typing, 16, "  - Dial Telix Directory ##, (1-150)? 12345");
  ExpectAttr(typing, 16, 1, 43, 12);
  const Video& after = rig.seen.at(7);  // at the log question
  // The prompt takes 38 columns and the digits stand at 39 to 43. Blanking 41 columns removes
  // "123" and leaves "45" at columns 42 and 43. An entry of up to three characters disappears
  // completely.
  ExpectRow(after, 16, std::string(41, ' ') + "45");
  ExpectAttr(after, 16, 1, 41, 12);
  EXPECT_EQ(rig.Lines()[0], "Dial \"12345\"");
}

TEST(AskTelixOptions, EmptyEntryBlanksRow16AndAsksAgain) {
  Rig rig;
  rig.host.Type("y  \rnnnx");
  AskTelixOptions(rig.s);
  // Keys 0 to 3 are "y", two blanks and Enter, so key 4 is read by the repeated stand-alone
  // question.
  const Video& again = rig.seen.at(4);
  ExpectRow(again, 16, "");
  EXPECT_EQ(TextAt(again, 15, 1, 37), "Create Stand-alone Script?    <y/n>: ");
  // No Dial line is written for an entry that turns out empty.
  EXPECT_TRUE(rig.Lines().empty());
}

TEST(AskTelixOptions, RefusedKeysLeaveTheScreenUnchanged) {
  Rig rig;
  // stand-alone: "z", Enter; log: Escape, "?"; alarm: "5"
  rig.host.Type("z\rn\x1b?n5nx");
  AskTelixOptions(rig.s);
  ASSERT_EQ(rig.seen.size(), 9u);
  // Each pair is the screen before and after one refused key. The pairs 2 to 3 and 5 to 6 are left
  // out because an accepted "n" lies between them and changes the screen.
  for (auto [before, after] :
       {std::pair{0, 1}, std::pair{1, 2}, std::pair{3, 4}, std::pair{4, 5}, std::pair{6, 7}}) {
    EXPECT_EQ(rig.seen[static_cast<size_t>(after)].cells(),
              rig.seen[static_cast<size_t>(before)].cells())
        << "key " << before << "\n"
        << test::ScreenDump(rig.seen[static_cast<size_t>(after)]);
  }
}

TEST(ShowStandAloneHelp, OpensOverTheOptionsAndRestoresThemExactly) {
  Rig rig;
  // Opens the help twice and closes it once with "k" and once with Escape. In the help Escape is
  // just a key that closes it, and the stand-alone question then goes on.
  rig.host.Type("?k?\x1bnnnx");
  AskTelixOptions(rig.s);
  ASSERT_EQ(rig.seen.size(), 8u);
  const Video& question = rig.seen[0];
  const Video& help = rig.seen[1];
  EXPECT_EQ(rig.seen[2].cells(), question.cells());
  EXPECT_EQ(rig.seen[3].cells(), help.cells());
  EXPECT_EQ(rig.seen[4].cells(), question.cells());
  // Only the options window is still counted, so both help windows were removed.
  EXPECT_EQ(rig.windows.windowCount, 1);
  EXPECT_EQ(rig.answers.standAloneScript, "n");

  const char* rows[] = {
      " Stand-Alone  Script, a ~Stand-Alone~ Script can  be loaded with  Telix  ",
      " on the Command  line, or by using the  ALT - (S)cript Feature in Telix  ",
      " and the Stand-Alone ZELV Script  will actually  DIAL  the board up and  ",
      " run the Script  as Normal, a NON  Stand-alone Script is edited to your  ",
      " dialing directory  so every  time you call that  board it will log you  ",
      " in, with no hassle, basically after you edit the script name into your  ",
      " directory you can basically forget about it and whenever you call that  ",
      " board you just sit back and watch  ZELV  log you in!  We recommend you  ",
      " dont use the  Stand-Alone  Script(s),  because they  are only good for  ",
      " one call, because it would be easier  just to add it to your directory  ",
      " if you planned on calling more than once.                               ",
  };
  // A border character on each side of 74 blanks, 76 columns in all; the loop writes the expected
  // text over this frame.
  const std::string frame = "\xB3" + std::string(74, ' ') + "\xB3";
  // interior rows 2..18; the text rows sit at 5..15, centred from column 3
  for (int row = 2; row <= 18; ++row) {
    SCOPED_TRACE(row);
    std::string expected = frame;
    // String positions count from 0 and screen columns from 1, so position 34 is column 35.
    if (row == 3) expected.replace(34, 8, "- HELP -");
    // Each help line is 73 characters long and fills columns 3 to 75; row 5 takes rows[0] and row
    // 15 takes rows[10].
    if (row >= 5 && row <= 15) expected.replace(2, 73, rows[row - 5]);
    if (row == 17) expected.replace(33, 10, "Hit a Key!");
    EXPECT_EQ(TextAt(help, row, 1, 76), expected);
    ExpectAttr(help, row, 1, 76, 79);
  }
  EXPECT_EQ(TextAt(help, 1, 1, 76), "\xDA" + std::string(74, '\xC4') + "\xBF");
  EXPECT_EQ(TextAt(help, 19, 1, 76), "\xC0" + std::string(74, '\xC4') + "\xD9");
  // the shadow falls to the right and below
  for (int row = 2; row <= 19; ++row) ExpectAttr(help, row, 77, 2, 0);
  ExpectAttr(help, 20, 3, 76, 0);
}

TEST(AskTelixOptions, EscapeAtTheStandAloneQuestionEndsAtOnce) {
  // Escape as the first key, after the help was opened and closed, and after an empty dial entry
  // brought the question back.
  for (const char* keys : {"\x1b", "?k\x1b", "y\r\x1b"}) {
    SCOPED_TRACE(keys);
    Rig rig;
    // Puts a line in the script first, to show that leaving keeps what was written and adds
    // nothing.
    rig.script.WriteLine(where::kHeader, lines::Timeout());
    rig.host.Type(keys);
    rig.host.Type("yyx");
    EXPECT_THROW(AskTelixOptions(rig.s), EndProgram);
    // The three keys of "yyx" are still queued, so neither a later question nor a closing prompt
    // read one.
    EXPECT_EQ(rig.host.KeysLeft(), 3u);
    EXPECT_EQ(rig.Lines(), std::vector<std::string>{"timeout 180 failed"});
    // The screen is still as it was when Escape was read; clearing it is not done here.
    EXPECT_EQ(rig.pc.video.cells(), rig.seen.back().cells());
  }
}

}  // namespace
}  // namespace lw
