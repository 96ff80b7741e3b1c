/*
 * Runs the scan and download questions and the closing step of a script, and checks the lines
 * written, the screens shown and the order of key reads and pauses. Keys for a whole dialogue are
 * queued first, and one call then uses them up, so each key string has to follow the order of the
 * questions. A beforeKey hook, set before the call, sees the screen and cursor just ahead of each
 * key and copies what would be overwritten later. After the call the tests read rig.Lines(),
 * rig.Trace(), the answers and the final screen.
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

const std::string kBlankRow(80, ' ');

TEST(ScansAndDownloads, ScanAnswersWriteTheirLinesAndADeclinedFileScanPauses) {
  struct Case {
    const char* keys;  // mail scan, file scan [, area], then download "n"
    std::vector<std::string> lines;
    // K is a key read and W a wait, in order. "nnn" gives "KKWK": mail answer, file scan answer,
    // pause, download answer. Accepting the file scan replaces the pause with the key for the
    // area.
    const char* trace;
  };
  // A declined mail scan still writes two lines, while a declined file scan writes none. The area
  // letter goes into the command in upper case: "u" gives "N U S |".
  const Case cases[] = {
      {"nnn", {"send \"N |\"", "waitfor \"ommand?\""}, "KKWK"},
      {"Ynn", {"send \"Y|\"", "waitfor \"tinue\"", "send \"|\"", "waitfor \"ommand?\""}, "KKWK"},
      {"yyun",
       {"send \"Y|\"", "waitfor \"tinue\"", "send \"|\"", "waitfor \"ommand?\"", "send \"N U S |\"",
        "waitfor \"ommand?\""},
       "KKKK"},
      {"nYAn",
       {"send \"N |\"", "waitfor \"ommand?\"", "send \"N A S |\"", "waitfor \"ommand?\""},
       "KKKK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SessionRig rig;
    rig.host.Type(c.keys);
    AskScansAndDownloads(rig.s);
    EXPECT_EQ(rig.Lines(), c.lines);
    EXPECT_EQ(rig.Trace(), c.trace);
    // Together with the trace this shows that each queued key went to a question and none was left
    // over.
    EXPECT_EQ(rig.host.KeysLeft(), 0u);
  }
}

TEST(ScansAndDownloads, ScanQuestionsAndTheAreaMenuStandAtTheirPlaces) {
  SessionRig rig;
  std::vector<Video> screens;
  // Copies each screen, so screens[i] is what was visible when key i was about to be read.
  rig.host.beforeKey = [&](const Video& v, const Console&) { screens.push_back(v); };
  // Mail "y", file scan "y", two refused keys at the menu, area "a", no download.
  rig.host.Type("yyxYan");
  AskScansAndDownloads(rig.s);
  ASSERT_EQ(screens.size(), 6u);
  // Keys 0 and 1 answered the two scan questions, so index 2 is the menu in its first state.
  // Indexes 3 and 4 follow the refused "x" and "Y", and 5 is the download question.
  const Video& menu = screens[2];
  EXPECT_TRUE(ShowsAt(menu, 15, 1, "Scan Message Base Since Last Call?            <y/n>: ", 13));
  // Both question texts are 53 characters long, blank included, so their answers line up at column
  // 54.
  EXPECT_TRUE(ShowsAt(menu, 15, 54, "Yes", 12));
  EXPECT_TRUE(ShowsAt(menu, 16, 1, "New File Scan on Since Last Call?             <y/n>: ", 9));
  EXPECT_TRUE(ShowsAt(menu, 16, 54, "Yes", 12));
  EXPECT_TRUE(ShowsAt(menu, 19, 1, "Scan:", 7));
  // Each menu entry is checked in three pieces because its letter, bracket and remaining text have
  // different colours.
  EXPECT_TRUE(ShowsAt(menu, 20, 15, "U", 15));
  EXPECT_TRUE(ShowsAt(menu, 20, 16, ")", 12));
  EXPECT_TRUE(ShowsAt(menu, 20, 17, "pload Directory", 7));
  EXPECT_TRUE(ShowsAt(menu, 21, 15, "A", 15));
  EXPECT_TRUE(ShowsAt(menu, 21, 16, ")", 12));
  EXPECT_TRUE(ShowsAt(menu, 21, 17, "ll Directories", 7));
  EXPECT_EQ(RowText(menu, 17), kBlankRow);
  // Refused keys leave the menu screen exactly as it was.
  EXPECT_EQ(screens[3].cells(), menu.cells());
  EXPECT_EQ(screens[4].cells(), menu.cells());
  // The field keeps the case that was typed.
  EXPECT_EQ(rig.answers.fileScanArea, "a");
}

TEST(ScansAndDownloads, DownloadQuestionOnACleanScreenAndNoProtocolWhenDeclined) {
  SessionRig rig;
  std::vector<Video> screens;
  rig.host.beforeKey = [&](const Video& v, const Console&) { screens.push_back(v); };
  // Two declined scans, a refused "?" and "n" to the download, so screens 2 and 3 both show the
  // download question.
  rig.host.Type("nn?n");
  AskScansAndDownloads(rig.s);
  ASSERT_EQ(screens.size(), 4u);
  const Video& question = screens[2];
  EXPECT_EQ(RowText(question, 1), kBlankRow);
  EXPECT_TRUE(
      ShowsAt(question, 2, 1, "Note if you say YES! this Script is only Valid for 1 Call!", 12));
  EXPECT_EQ(RowText(question, 15), kBlankRow);  // the scan questions are gone
  EXPECT_TRUE(ShowsAt(question, 5, 1, "       Download File(s) on Call <y/n>: ", 11));
  EXPECT_EQ(screens[3].cells(), question.cells());
  EXPECT_TRUE(ShowsAt(rig.video(), 5, 40, "No", 14));
  EXPECT_EQ(rig.answers.protocolChoice, "Z");
  EXPECT_EQ(rig.answers.downloadCount, 0);
  // Just the two lines of the declined mail scan; declining the download adds nothing.
  EXPECT_EQ(rig.Lines().size(), 2u);
}

TEST(ScansAndDownloads, ThreeFilesGiveThreeBlocksWithCommandWaitsBetweenAndCountsOneToThree) {
  SessionRig rig;
  std::vector<std::string> counts;
  rig.host.beforeKey = [&](const Video& v, const Console& console) {
    // "File to Download? " takes 18 columns, so the cursor stands at row 3, column 19 only until
    // the first character is typed. The test therefore matches once per file screen, not once per
    // key.
    if (console.row() == 3 && console.col() == 19) {
      // Three columns take the number with a blank on either side, such as " 1 ".
      counts.push_back(test::TextAt(v, 1, 20, 3));
      EXPECT_TRUE(ShowsAt(v, 1, 1, "Files Downloading: ", 14));
      EXPECT_TRUE(ShowsAt(v, 1, 20, counts.back(), ColorAttr(30, 0)));
      EXPECT_TRUE(ShowsAt(v, 3, 1, "File to Download? ", 9));
    }
  };
  // No scans; download "y", Ymodem, three files.
  rig.host.Type("nny");
  rig.host.Type("y");
  // Each string is one file: the name, Enter, then the answer to the question about another file.
  rig.host.Type(
      "game.zip\ry"
      "B.arc\rY"
      "my-file_1\rn");
  AskScansAndDownloads(rig.s);
  std::vector<std::string> lines = rig.Lines();
  // Two lines come from the mail scan, then four for each file. The wait for the command prompt
  // stands between files but not after the last: 2 + 3 * 4 + 2 = 16 lines. The first file needs
  // none of its own, since the mail scan already ended with one.
  const std::vector<std::string> expected = {"send \"N |\"",
                                             "waitfor \"ommand?\"",
                                             "send \"d GAME.ZIP Y |\"",
                                             "Download YM \"GAME.ZIP\"",
                                             "waitfor \"tinue\"",
                                             "send \"|\"",
                                             "waitfor \"ommand?\"",
                                             "send \"d B.ARC Y |\"",
                                             "Download YM \"B.ARC\"",
                                             "waitfor \"tinue\"",
                                             "send \"|\"",
                                             "waitfor \"ommand?\"",
                                             "send \"d MY-FILE_1 Y |\"",
                                             "Download YM \"MY-FILE_1\"",
                                             "waitfor \"tinue\"",
                                             "send \"|\""};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(counts, (std::vector<std::string>{" 1 ", " 2 ", " 3 "}));
  EXPECT_EQ(rig.answers.downloadCount, 3);
  // The answer keeps the name as typed; upper case is used only in the script lines.
  EXPECT_EQ(rig.answers.downloadFileName, "my-file_1");
  EXPECT_EQ(rig.answers.downloadAnother, "n");
  EXPECT_TRUE(ShowsAt(rig.video(), 5, 1, "         Download another File? <y/n>: ", 11));
  EXPECT_TRUE(ShowsAt(rig.video(), 5, 40, "No", 14));
  // The declined file scan pauses, then the protocol is asked once with its
  // own pause; the file screens take no time.
  EXPECT_EQ(rig.Trace(), "KKWKKW" + std::string(28, 'K'));
}

TEST(ScansAndDownloads, AnEmptyFileNameRedrawsTheFileScreenWithTheSameCount) {
  SessionRig rig;
  std::vector<Video> atName;
  rig.host.beforeKey = [&](const Video& v, const Console& console) {
    if (console.row() == 3 && console.col() == 19) atName.push_back(v);
  };
  rig.host.Type("nnyx");
  // The first entry counts as empty too: its leading blanks are dropped and the rest is cut at the
  // comma.
  rig.host.Type(
      "  ,junk\r"
      "\r"
      "z.zip\rn");
  AskScansAndDownloads(rig.s);
  // Two empty entries and one real name reach the prompt three times.
  ASSERT_EQ(atName.size(), 3u);
  for (const Video& v : atName) {
    EXPECT_EQ(test::TextAt(v, 1, 1, 22), "Files Downloading:  1 ");
    // 18 + 62 = 80 columns, so nothing of the refused "  ,junk" is left on the row.
    EXPECT_EQ(RowText(v, 3), "File to Download? " + std::string(62, ' '));
  }
  std::vector<std::string> lines = rig.Lines();
  ASSERT_EQ(lines.size(), 6u);
  // The protocol appears in two forms: its letter X in the command sent and its code XM in the
  // Download line.
  EXPECT_EQ(lines[2], "send \"d Z.ZIP X |\"");
  EXPECT_EQ(lines[3], "Download XM \"Z.ZIP\"");
  EXPECT_EQ(rig.answers.downloadCount, 1);
}

TEST(FinishScript, ClosesTheScriptAndReturnsTheClosingKey) {
  // "?" asks for the statistics, yet FinishScript treats it like the other keys and hands it back
  // to the caller.
  for (Key closing : {Key{'?'}, Key{'a'}, kEnter}) {
    SCOPED_TRACE(closing);
    SessionRig rig;
    // The name on the closing screen comes from this answer, not from the open file, which is
    // T.SCR.
    rig.answers.scriptFileName = "c:\\bbs\\myBoard";
    bool closedAtPrompt = false;
    rig.host.beforeKey = [&](const Video&, const Console&) {
      // Sampled before the closing key is read. The checks after the call could not tell whether
      // the file was closed before or after the prompt.
      closedAtPrompt = rig.host.files.OpenFiles() == 0;
    };
    rig.host.Press(closing);
    // Where the log-off question leaves the cursor.
    rig.pc.console.Locate(16, 1);
    EXPECT_EQ(FinishScript(rig.s), closing);
    EXPECT_TRUE(closedAtPrompt);
    EXPECT_FALSE(rig.script.IsOpen());
    // The second line is a single blank, not an empty line.
    EXPECT_EQ(rig.host.files.Contents("T.SCR"),
              "stop\r\n \r\nfailed:\r\nmessage \"Logon Failed\"\r\n");
    const Video& v = rig.video();
    // The closing text is placed from the cursor: starting at row 16, it leaves row 17 empty and
    // begins at row 18.
    EXPECT_EQ(RowText(v, 17), kBlankRow);
    EXPECT_TRUE(ShowsAt(v, 18, 1, "Please Call Kelvane, ", 15));
    EXPECT_TRUE(ShowsAt(v, 18, 22, "ZELV Created: ", 14));
    EXPECT_TRUE(ShowsAt(v, 18, 36, "C:\\BBS\\MYBOARD.SCR", 10));
    EXPECT_EQ(RowText(v, 19) + RowText(v, 20), kBlankRow + kBlankRow);
    EXPECT_TRUE(ShowsAt(v, 21, 1, "Press Any key to Continue, or  <", 9));
    EXPECT_TRUE(ShowsAt(v, 21, 33, "?", 11));
    EXPECT_TRUE(ShowsAt(v, 21, 34, "> for Script Stats.", 9));
  }
}

}  // namespace
}  // namespace lw
