/*
 * Answers the log-on questions with queued keys and checks the script lines, the stored answers
 * and the screen. Three yes/no questions come first, the third only after a yes to the second, and
 * are joined into one send line; then come the two names, the password and the security question.
 * The script gets the texts in capitals while the answers keep them as typed. Keys must match the
 * questions actually asked, since one key too many or too few shifts all that follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/questionnaire.h"
#include "support/session_rig.h"

namespace lw {
namespace {

using test::RowText;
using test::SessionRig;
using test::ShowsAt;

// The keys after the three yes/no answers: names, password, security message.
constexpr char kRest[] = "john\rSmith\rpa55\rn";

// The send line starts with Y or N for graphics, adds Q for quick log-on and NS for skipping the
// news, and ends with a bar. Keys "nyy" therefore give "N Q NS |".
TEST(LogonQuestions, GraphicsQuickLogOnAndNewsMakeOneSendLine) {
  struct Case {
    const char* keys;
    const char* sendText;
    const char* skipNews;
    const char* newsKeys;
    const char* quickLogonKey;
    bool newsAsked;
  };
  // Without quick log-on the news question is passed over, so two keys suffice and skipNews holds
  // a capital "N" that nobody typed. A typed "n" is kept small and stores one blank as newsKeys.
  const Case cases[] = {
      {"nn", "N |", "N", "", "", false},         {"YN", "Y |", "N", "", "", false},
      {"yyn", "Y Q |", "n", " ", "Q", true},     {"YYY", "Y Q NS |", "Y", "NS", "Q", true},
      {"nyy", "N Q NS |", "y", "NS", "Q", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SessionRig rig;
    rig.host.Type(c.keys);
    rig.host.Type(kRest);
    AskLogonQuestions(rig.s);
    std::vector<std::string> lines = rig.Lines();
    // Stops here if the lines are missing, as the indexing below would run past the end.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "waitfor \"o?\"");
    EXPECT_EQ(lines[1], "send \"" + std::string(c.sendText) + "\"");
    EXPECT_EQ(rig.answers.skipNews, c.skipNews);
    EXPECT_EQ(rig.answers.newsKeys, c.newsKeys);
    EXPECT_EQ(rig.answers.quickLogonKey, c.quickLogonKey);
    // The prompt's first 13 characters on row 7 tell whether the question was asked at all.
    EXPECT_EQ(RowText(rig.video(), 7).substr(0, 13) == "Skip News Msg", c.newsAsked);
    EXPECT_EQ(rig.host.KeysLeft(), 0u);
  }
}

TEST(LogonQuestions, WritesTheLogOnLinesInOrderBySecurityAnswer) {
  struct Case {
    const char* security;
    std::vector<std::string> tail;
  };
  // Answering no adds two lines, a wait for "tinue" and a bare bar, ahead of the last wait.
  // Answering yes leaves only the last wait.
  const Case cases[] = {
      {"n", {"waitfor \"tinue\"", "send \"|\"", "waitfor \"es?\""}},
      {"Y", {"waitfor \"es?\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.security);
    SessionRig rig;
    rig.host.Type("yyy");
    // The password is cut at the comma, so "word" reaches neither the script nor the stored
    // answer.
    rig.host.Type("john\rSmith\rpa55,word\r");
    rig.host.Type(c.security);
    AskLogonQuestions(rig.s);
    std::vector<std::string> expected = {"waitfor \"o?\"",  "send \"Y Q NS |\"",
                                         "waitfor \"ame\"", "send \"JOHN SMITH |\"",
                                         "waitfor \"ord\"", "send \"PA55 |\""};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(rig.Lines(), expected);
    EXPECT_EQ(rig.answers.firstName, "john");
    EXPECT_EQ(rig.answers.lastName, "Smith");
    EXPECT_EQ(rig.answers.password, "pa55");
    EXPECT_EQ(rig.answers.securityMessage, c.security);
  }
}

TEST(LogonQuestions, EveryPromptAndAnswerStandsAtItsPlaceInItsColours) {
  SessionRig rig;
  rig.host.Type("yyn");
  rig.host.Type("John\rSmith\rsecret\rY");
  AskLogonQuestions(rig.s);
  const Video& v = rig.video();
  EXPECT_TRUE(ShowsAt(v, 5, 1, "Ansi Graphics?         <y/n>:", 11));
  EXPECT_TRUE(ShowsAt(v, 5, 31, "Yes", 7));
  EXPECT_TRUE(ShowsAt(v, 6, 1, "Quick Log-On           <y/n>:", 11));
  EXPECT_TRUE(ShowsAt(v, 6, 31, "Yes", 7));
  EXPECT_TRUE(ShowsAt(v, 7, 1, "Skip News Msg          <y/n>:", 11));
  EXPECT_TRUE(ShowsAt(v, 7, 31, "No", 7));
  EXPECT_TRUE(ShowsAt(v, 9, 1, "Your First Name? John", 14));
  EXPECT_TRUE(ShowsAt(v, 10, 1, " Your Last Name? Smith", 14));
  // The password never shows: one asterisk per character typed.
  EXPECT_TRUE(ShowsAt(v, 11, 1, "System Password? ******", 14));
  // The prompt and its blank take 17 columns and the six asterisks end at 23, so column 24 must be
  // empty: Enter adds no asterisk.
  EXPECT_EQ(test::TextAt(v, 11, 24, 1), " ");
  EXPECT_EQ(test::ScreenDump(v).find("secret"), std::string::npos);
  EXPECT_TRUE(ShowsAt(v, 14, 1, "Does this board display a Security Message?   <y/n>: ", 10));
  EXPECT_TRUE(ShowsAt(v, 14, 54, "Yes", 12));
  EXPECT_EQ(RowText(v, 8), std::string(80, ' '));
  EXPECT_EQ(RowText(v, 12), std::string(80, ' '));
}

TEST(LogonQuestions, ARefusedKeyRepeatsThePromptAndLeavesEarlierAnswersShown) {
  SessionRig rig;
  std::vector<std::string> screens;
  // One screen is kept before each read, so screens[0] belongs to the graphics question.
  rig.host.beforeKey = [&](const Video& v, const Console&) {
    screens.push_back(test::ScreenDump(v));
  };
  // Graphics "n", then refused keys at quick log-on, then "n".
  rig.host.Type("nxq\x1b");
  // An arrow is not a character, so it is sent through Press rather than Type.
  rig.host.Press(kLeftArrow);
  rig.host.Type("n");
  rig.host.Type(kRest);
  AskLogonQuestions(rig.s);
  // Screens 1 to 5 are the reads at the quick log-on question: all alike.
  ASSERT_GE(screens.size(), 6u);
  // Four refused keys and the accepted "n" make five reads, at indices 1 to 5. If a refusal moved
  // the prompt or wiped the graphics answer, a later screen would differ.
  for (int read = 2; read <= 5; ++read) EXPECT_EQ(screens[read], screens[1]) << read;
  EXPECT_TRUE(ShowsAt(rig.video(), 5, 31, "No", 7));
  EXPECT_TRUE(ShowsAt(rig.video(), 6, 31, "No", 7));
  EXPECT_EQ(rig.answers.quickLogon, "n");
  EXPECT_EQ(rig.Lines()[1], "send \"N |\"");
}

TEST(LogonQuestions, AnEmptyTextAsksAgainAtTheSamePlace) {
  // Enter alone, blanks alone and a leading comma all leave the field empty.
  for (const char* empty : {"\r", "   \r", ",Bob\r"}) {
    // PrintToString shows Enter as an escape, which keeps the trace message on one line.
    SCOPED_TRACE(testing::PrintToString(empty));
    // Each round gives the empty input to a different prompt: first name, last name, then
    // password.
    for (int prompt = 0; prompt < 3; ++prompt) {
      SessionRig rig;
      int rowAtReads = 0;
      std::vector<int> promptRows;
      rig.host.beforeKey = [&](const Video&, const Console& console) {
        // Notes a row only when it differs from that of the previous read, so any number of reads
        // on one row leaves one entry. A prompt asked again on another row would add one.
        if (console.row() != rowAtReads) promptRows.push_back(console.row());
        rowAtReads = console.row();
      };
      std::string texts[3] = {"Ann\r", "Lee\r", "pw\r"};
      // The empty input goes in front of the good one, so the same prompt is read twice.
      texts[prompt] = std::string(empty) + texts[prompt];
      rig.host.Type("nn" + texts[0] + texts[1] + texts[2] + "y");
      AskLogonQuestions(rig.s);
      EXPECT_EQ(rig.answers.firstName, "Ann");
      EXPECT_EQ(rig.answers.lastName, "Lee");
      EXPECT_EQ(rig.answers.password, "pw");
      std::vector<std::string> lines = rig.Lines();
      EXPECT_EQ(lines[3], "send \"ANN LEE |\"");
      EXPECT_EQ(lines[5], "send \"PW |\"");
      // Yes/no keys are read with the cursor below their prompt; the text
      // prompts read theirs on rows 9, 10 and 11 and never move down.
      EXPECT_EQ(promptRows, (std::vector<int>{6, 7, 9, 10, 11, 15}));
    }
  }
}

TEST(LogonQuestions, TextsAreCutAtACommaAndOnlyLettersAreFolded) {
  SessionRig rig;
  rig.host.Type("nn");
  // Digits and signs pass unchanged while letters become capitals, the leading blanks go, and "Jr"
  // after the comma is dropped.
  rig.host.Type("  o'neil-2\rSmith,Jr\rpa$$w0rd\r");
  rig.host.Type("y");
  AskLogonQuestions(rig.s);
  std::vector<std::string> lines = rig.Lines();
  EXPECT_EQ(lines[3], "send \"O'NEIL-2 SMITH |\"");
  EXPECT_EQ(lines[5], "send \"PA$$W0RD |\"");
  EXPECT_EQ(rig.answers.firstName, "o'neil-2");
  EXPECT_EQ(rig.answers.lastName, "Smith");
}

}  // namespace
}  // namespace lw
