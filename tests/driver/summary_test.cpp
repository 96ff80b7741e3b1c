/*
 * Fills in a set of answers, runs ShowScriptStats on a virtual host and compares the resulting
 * text screen row by row. The first test varies the answers that add or drop optional rows, which
 * moves everything below them. The second uses the plain answers and checks colours. Both queue a
 * key before the call, since the summary waits for one before it returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/screens.h"
#include "platform/pc.h"
#include "platform/product.h"
#include "screen/window_text.h"
#include "support/screen_reader.h"
#include "support/virtual_host.h"

namespace lw {
namespace {

using test::RowText;

std::string Trimmed(std::string text) {
  // On an all-blank row npos + 1 wraps to 0, so the whole string is erased and the result is
  // empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Letters are in lower case so that the upper case expected on screen proves the folding. The scan
// area and the download count are not set here; the first test supplies them for each case.
LogonAnswers TypedInLowerCase() {
  LogonAnswers a;
  a.scriptFileName = "logon";
  a.firstName = "john";
  a.lastName = "smith";
  // Eight characters, matched by eight asterisks on row 5: the summary gives away the length but
  // not the text.
  a.password = "s3cr#t!x";
  a.multilingual = "n";
  a.ansiGraphics = "y";
  a.quickLogon = "y";
  a.skipNews = "n";
  a.securityMessage = "y";
  a.mailScan = "n";
  a.fileScan = "n";
  a.downloadOnCall = "n";
  a.protocolChoice = "Z";
  return a;
}

// One set of overrides for the answers that decide which optional rows appear, with the rows they
// should produce.
struct SummaryCase {
  const char* name;
  std::string fileScan;
  std::string fileScanArea;
  std::string downloadOnCall;
  std::string protocolChoice;
  int downloadCount;
  std::vector<std::string> rowsFrom12;  // rows 12 onwards, trailing blanks trimmed
};

TEST(ScriptStats, ShowsEveryAnswerFoldedWithTheOptionalBlocksWhereTheyApply) {
  // Nine rows, 3 to 11, come before the first optional one, so they are the same in all the cases.
  const std::vector<std::string> common = {
      "Script File Name: LOGON.SCR",  // row 3
      "       User Name: JOHN SMITH", "        Password: ********", "    Multilingual: N",
      "    Ansi Grahics: Y",          "    Quick Log-On: Y",        "  Skip News File: N",
      "    Security Msg: Y",          "  Read Mail Scan: N",
  };
  // A scan adds one row and a download adds two. With neither, the key prompt is on row 15; with
  // both it moves down to row 18. The mixed upper and lower case answers must select the same
  // blocks.
  const std::vector<SummaryCase> cases = {
      {"neither block",
       "n",
       "",
       "N",
       "Z",
       0,
       {"   New File Scan: N", "   Download File: N", "", "Press Any Key to Continue.", ""}},
      {"both blocks",
       "y",
       "u",
       "y",
       "Y",
       2,
       {"   New File Scan: Y", "Files Scan (New): Upload Dir Only", "   Download File: Y",
        "   File Protocol: Ymodem", " Files Receiving: 2 Selected", "",
        "Press Any Key to Continue.", ""}},
      {"scan only",
       "Y",
       "a",
       "n",
       "Z",
       0,
       {"   New File Scan: Y", "Files Scan (New): Every Directory", "   Download File: N", "",
        "Press Any Key to Continue."}},
      {"download only",
       "N",
       "",
       "Y",
       "A",
       1,
       {"   New File Scan: N", "   Download File: Y", "   File Protocol: Ascii.",
        " Files Receiving: 1 Selected", "", "Press Any Key to Continue."}},
  };
  // Host, screen and answers are built anew for each case, so no keys or rows carry over from the
  // one before.
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::VirtualHost host;
    // Two keys are queued so that the count left over shows that exactly one was read.
    host.Type("xy");
    Pc pc(host);
    WindowStack windows;
    LogonAnswers answers = TypedInLowerCase();
    answers.fileScan = c.fileScan;
    answers.fileScanArea = c.fileScanArea;
    answers.downloadOnCall = c.downloadOnCall;
    answers.protocolChoice = c.protocolChoice;
    answers.downloadCount = c.downloadCount;
    ScriptFile script;
    Session s{pc, windows, answers, script};
    std::string screenAtKey;
    host.beforeKey = [&](const Video& video, const Console&) {
      // The picture is taken just before the key is read; comparing it with the final screen shows
      // that the key changes nothing.
      screenAtKey = test::ScreenDump(video);
    };
    ShowScriptStats(s);
    const Video& video = pc.video;

    EXPECT_EQ(Trimmed(RowText(video, 2)), "");
    for (size_t i = 0; i < common.size(); ++i) {
      EXPECT_EQ(Trimmed(RowText(video, 3 + static_cast<int>(i))), common[i]);
    }
    for (size_t i = 0; i < c.rowsFrom12.size(); ++i) {
      EXPECT_EQ(Trimmed(RowText(video, 12 + static_cast<int>(i))), c.rowsFrom12[i])
          << "row " << 12 + i;
    }
    // One key ends it; the summary was on screen while it was awaited.
    EXPECT_EQ(host.KeysLeft(), 1u);
    EXPECT_EQ(screenAtKey, test::ScreenDump(video));
  }
}

TEST(ScriptStats, PaintsTheTitleBarAndLabelsInTheirColours) {
  test::VirtualHost host;
  host.Press('x');
  Pc pc(host);
  WindowStack windows;
  LogonAnswers answers = TypedInLowerCase();
  ScriptFile script;
  Session s{pc, windows, answers, script};
  ShowScriptStats(s);
  const Video& video = pc.video;

  // The fixed part of the bar is 30 characters, so a credit of 20 ends at column 50, where the
  // substring and the last colour span below also end.
  ASSERT_EQ(std::string(product::kTitleBarCredit).size(), 20u);
  EXPECT_EQ(RowText(video, 1).substr(0, 50),
            std::string("     Logwright  Version 3.00  ") + product::kTitleBarCredit);
  struct Span {
    int from;
    int to;
    int attr;
  };
  for (Span span : {Span{1, 15, ColorAttr(11, 1)}, Span{16, 30, ColorAttr(4, 1)},
                    Span{31, 50, ColorAttr(11, 1)}}) {
    for (int col = span.from; col <= span.to; ++col) {
      EXPECT_EQ(video.AttrAt(1, col), span.attr) << "column " << col;
    }
  }
  // With neither optional block, labels fill rows 3 to 13. "Script File Name: " is 18 characters
  // long, so the label colour runs to column 18 and the answer starts in column 19.
  for (int row = 3; row <= 13; ++row) {
    EXPECT_EQ(video.AttrAt(row, 1), 10) << "row " << row;
    EXPECT_EQ(video.AttrAt(row, 18), 10) << "row " << row;
    EXPECT_EQ(video.AttrAt(row, 19), 14) << "row " << row;
  }
  // Row 14 is blank in this layout, which leaves the key prompt on row 15 in its own colour.
  EXPECT_EQ(video.AttrAt(15, 1), 15);
}

}  // namespace
}  // namespace lw
