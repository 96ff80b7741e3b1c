/*
 * Plays typed keys through AskCustomCommands and checks the script lines, the screens and the
 * recorded order of reads and pauses. After a yes to the opening question, each pass takes a wait
 * text, a send text and a process answer; yes writes the pair and asks for another, no ends the
 * loop. Every test that goes in queues its keys first, since the call runs to its end without
 * stopping. Hooks set on beforeKey look at the screen or the file in the middle of a run and must
 * be in place before the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/window_text.h"
#include "script/questionnaire.h"
#include "support/session_rig.h"

namespace lw {
namespace {

using test::RowText;
using test::SessionRig;
using test::ShowsAt;

// A full 80-column row, for comparing against RowText.
const std::string kBlankRow(80, ' ');

// One pass of the entry screen: the two texts, then the process answer.
std::string Pass(const std::string& waitFor, const std::string& send, const std::string& process) {
  // The texts end with Enter, while the process answer is a single key with no Enter after it.
  return waitFor + "\r" + send + "\r" + process;
}

// The closing window: rows 2 to 6, columns 20 to 59, "LOGWRIGHT" inside on
// row 4, the rest of the screen cleared.
void ExpectClosingWindow(const SessionRig& rig, int attr) {
  const Video& v = rig.video();
  EXPECT_EQ(rig.windows.windowCount, 1);
  std::string row4 = RowText(v, 4);
  size_t at = row4.find("LOGWRIGHT");
  // A fatal assertion leaves only this helper, not the test that called it; it keeps npos out of
  // the column sum below.
  ASSERT_NE(at, std::string::npos) << test::ScreenDump(v);
  // find counts from 0 and screen columns from 1.
  int col = static_cast<int>(at) + 1;
  EXPECT_GT(col, 20);
  // LOGWRIGHT has nine letters, so the last one stands at col + 8 and must stay left of the frame
  // in column 59.
  EXPECT_LT(col + 8, 59);
  EXPECT_TRUE(ShowsAt(v, 4, col, "LOGWRIGHT", attr));
  // Two opposite frame corners and one interior cell stand for the colour of the whole window.
  EXPECT_EQ(v.AttrAt(2, 20), attr);
  EXPECT_EQ(v.AttrAt(6, 59), attr);
  EXPECT_EQ(v.AttrAt(3, 21), attr);
  EXPECT_EQ(RowText(v, 1), kBlankRow);
  for (int row = 9; row <= 25; ++row) EXPECT_EQ(RowText(v, row), kBlankRow) << row;
}

TEST(CustomCommands, DecliningWritesNothingAndLeavesTheScreenAsItWas) {
  SessionRig rig;
  rig.pc.console.Locate(2, 1);
  rig.pc.console.Print("Note from the download question");
  // Both "x" and Enter are refused at the yes/no question, so three keys are read before "n"
  // settles it.
  rig.host.Type("x\rn");
  AskCustomCommands(rig.s);
  const Video& v = rig.video();
  // The note is 31 characters long and only its first 30 are read back; its presence shows that
  // declining does not clear the screen.
  EXPECT_EQ(test::TextAt(v, 2, 1, 30), "Note from the download questio");
  EXPECT_TRUE(ShowsAt(v, 7, 1, "ZELK Custom Processor: ", 12));
  EXPECT_TRUE(ShowsAt(v, 7, 24, "Create your own Script!  You tell ZELK", 7));
  EXPECT_TRUE(ShowsAt(v, 8, 1, "                       what to look for and what to send.", 7));
  EXPECT_TRUE(ShowsAt(v, 11, 1, "Load ZELK Script Customization? <y/n>: ", 11));
  EXPECT_TRUE(ShowsAt(v, 11, 40, "No", 14));
  EXPECT_EQ(rig.Lines(), std::vector<std::string>{});
  // K stands for one key read. With no W in the trace, declining brings no pause.
  EXPECT_EQ(rig.Trace(), "KKK");
  EXPECT_EQ(rig.windows.windowCount, 0);
  EXPECT_EQ(rig.answers.customizeScript, "n");
}

// A pair becomes a waitfor line and a send line, with " |" added to the send text. Finishing with
// no at the last question closes in white on blue, while dropping a pair closes in yellow on red
// and keeps the pairs accepted before it.
TEST(CustomCommands, PairsAreWrittenAsTypedInTheOrderAccepted) {
  struct Case {
    const char* name;
    std::string keys;  // after "y" at the customization question
    std::vector<std::string> lines;
    int closingAttr;
  };
  std::string elevenKeys;
  std::vector<std::string> elevenLines;
  for (int pair = 1; pair <= 11; ++pair) {
    std::string n = std::to_string(pair);
    // A "y" after each pair but the eleventh asks for another; the final "n" ends the loop.
    elevenKeys += Pass("prompt " + n, "answer " + n, "y") + (pair < 11 ? "y" : "n");
    elevenLines.push_back("waitfor \"prompt " + n + "\"");
    elevenLines.push_back("send \"answer " + n + " |\"");
  }
  const Case cases[] = {
      {"one pair, then done",
       Pass("Enter your choice", "R", "Y") + "N",
       {"waitfor \"Enter your choice\"", "send \"R |\""},
       ColorAttr(15, 1)},
      {"eleven pairs", elevenKeys, elevenLines, ColorAttr(15, 1)},
      {"dropped on the first pass", Pass("More?", "n", "n"), {}, ColorAttr(14, 4)},
      {"dropped after two pairs",
       Pass("a", "1", "y") + "y" + Pass("b", "2", "Y") + "Y" + Pass("c", "3", "N"),
       {"waitfor \"a\"", "send \"1 |\"", "waitfor \"b\"", "send \"2 |\""},
       ColorAttr(14, 4)},
      {"empty texts", Pass("", "", "y") + "n", {"waitfor \"\"", "send \" |\""}, ColorAttr(15, 1)},
      {"cut at a comma, case and quotes kept",
       Pass("  (Q)uit, or", "say \"hi\" there,x", "y") + "n",
       {"waitfor \"(Q)uit\"", "send \"say \"hi\" there |\""},
       ColorAttr(15, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRig rig;
    rig.host.Type("y" + c.keys);
    AskCustomCommands(rig.s);
    EXPECT_EQ(rig.Lines(), c.lines);
    // A leftover key would mean that a question was skipped, such as asking for another pair after
    // one was dropped.
    EXPECT_EQ(rig.host.KeysLeft(), 0u);
    ExpectClosingWindow(rig, c.closingAttr);
  }
}

TEST(CustomCommands, APairIsInTheFileBeforeTheNextQuestionIsAsked) {
  SessionRig rig;
  std::vector<size_t> linesAtAnother;
  // Runs before each key is read. Row 20, column 36 is where the cursor waits at the question
  // about another pair, so the count is taken after the pair was accepted and before the loop goes
  // on.
  rig.host.beforeKey = [&](const Video&, const Console& console) {
    if (console.row() == 20 && console.col() == 36) {
      linesAtAnother.push_back(rig.host.files.Lines("T.SCR").size());
    }
  };
  rig.host.Type("y" + Pass("w1", "s1", "y") + "y" + Pass("w2", "s2", "y") + "n");
  AskCustomCommands(rig.s);
  // Two lines a pair: 2 at the first question, 4 at the second.
  EXPECT_EQ(linesAtAnother, (std::vector<size_t>{2, 4}));
}

TEST(CustomCommands, EachPassShowsTheEntryScreenOnAClearedScreen) {
  SessionRig rig;
  std::vector<Video> atProcess;
  std::vector<Video> atFirstWaitKey;
  rig.host.beforeKey = [&](const Video& v, const Console& console) {
    // The prompt on row 18 is 35 characters long, so its answer is read at column 36. Storing the
    // Video by value keeps each screen as it was at that moment.
    if (console.row() == 18 && console.col() == 36) atProcess.push_back(v);
    // Column 17 follows the 16 characters of "Waitfor String? ". Once a letter is typed the cursor
    // has moved on, so this matches only the first key of the text.
    if (console.row() == 7 && console.col() == 17) atFirstWaitKey.push_back(v);
  };
  // The "?" is refused at the process question and the "x" at the next one, so neither ends the
  // pass.
  rig.host.Type("y" + Pass("Enter your choice", "R", "?y") + "x" + "y" + Pass("Bye", "G", "y") +
                "n");
  AskCustomCommands(rig.s);

  // Two reads in the first pass, for "?" and "y", and one in the second.
  ASSERT_EQ(atProcess.size(), 3u);
  const Video& v = atProcess[0];
  EXPECT_TRUE(ShowsAt(v, 2, 1, " ZELK Custom Processor:", 10));
  EXPECT_EQ(RowText(v, 3) + RowText(v, 4), kBlankRow + kBlankRow);
  EXPECT_TRUE(ShowsAt(v, 5, 1, " (Tell Zelk what to look for! so we no when to Send the Data)", 7));
  EXPECT_TRUE(ShowsAt(v, 7, 1, "Waitfor String? Enter your choice", 14));
  EXPECT_TRUE(ShowsAt(v, 9, 1, " (Tell Zelk what to Send after finding the ~Waitfor~ String.)", 7));
  EXPECT_TRUE(ShowsAt(v, 11, 1, "   Send String? R", 14));
  EXPECT_TRUE(ShowsAt(v, 14, 1, "WaitFor: ", 9));
  EXPECT_TRUE(ShowsAt(v, 14, 10, "Enter your choice", 11));
  EXPECT_TRUE(ShowsAt(v, 16, 1, "   Send: ", 9));
  EXPECT_TRUE(ShowsAt(v, 16, 10, "R", 11));
  EXPECT_TRUE(ShowsAt(v, 18, 1, "    Process Custom Command? <y/n>: ", 12));
  EXPECT_EQ(RowText(v, 1), kBlankRow);
  // The refused "?" left the screen alone.
  EXPECT_EQ(atProcess[1].cells(), v.cells());

  // The second pass starts cleared: nothing of the first pair is left.
  ASSERT_EQ(atFirstWaitKey.size(), 2u);
  const Video& second = atFirstWaitKey[1];
  EXPECT_EQ(RowText(second, 14), kBlankRow);
  EXPECT_EQ(RowText(second, 18), kBlankRow);
  EXPECT_EQ(RowText(second, 20), kBlankRow);
  EXPECT_EQ(RowText(second, 7), "Waitfor String? " + std::string(64, ' '));

  EXPECT_TRUE(ShowsAt(atProcess[2], 14, 10, "Bye", 11));
  // The answers hold the last pass only; the first pair survives just in the script.
  EXPECT_EQ(rig.answers.customWaitFor, "Bye");
  EXPECT_EQ(rig.answers.customSend, "G");
  EXPECT_EQ(rig.answers.customProcess, "y");
  EXPECT_EQ(rig.answers.customAnother, "n");
}

// K marks a key read and W a pause. The first case reads one key, pauses, reads the six keys of
// the pass and pauses again; in the third, the second pass follows the first with no W between
// them.
TEST(CustomCommands, PausesComeBeforeTheFirstEntryScreenAndBeforeTheClosingWindow) {
  // customize, wait text "w", send text "s", then the answers.
  struct Case {
    const char* keys;
    const char* trace;
    int yesColor;  // of "Yes" at the process question; -1 when it was not answered yes
  };
  const Case cases[] = {
      {"yw\rs\ryn", "KWKKKKKKW", 15},
      {"yw\rs\rn", "KWKKKKKW", -1},
      {"yw\rs\ryyw\rs\rn",
       "KWKKKKKK"
       "KKKKK"
       "W",
       15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SessionRig rig;
    int yesColor = -1;
    rig.host.beforeKey = [&](const Video& v, const Console& console) {
      // "Yes" is drawn after its key has been read, so its colour can first be seen at the next
      // question, on row 20. A dropped first pair never gets there and leaves -1.
      if (console.row() == 20 && test::TextAt(v, 18, 36, 3) == "Yes") yesColor = v.AttrAt(18, 36);
    };
    rig.host.Type(c.keys);
    AskCustomCommands(rig.s);
    EXPECT_EQ(rig.Trace(), c.trace);
    EXPECT_EQ(yesColor, c.yesColor);
  }
}

}  // namespace
}  // namespace lw
