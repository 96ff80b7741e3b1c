// What the board took as the name and the password, against what the
// script's own name and password lines type.
#include "dryrun/answers.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dryrun/dry_run.h"
#include "support/worked_example.h"

namespace lw::dryrun {
using namespace lw::run;
using namespace lw::board;
namespace {

// The worked example with one line replaced, or left out (nullptr).
Script WorkedExampleWith(size_t index, const char* replacement) {
  std::string bytes;
  const std::vector<std::string> lines = test::WorkedExampleLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i != index) {
      bytes += lines[i] + "\r\n";
    } else if (replacement != nullptr) {
      bytes += std::string(replacement) + "\r\n";
    }
  }
  ReadResult read = ParseScript(bytes, "MYBOARD.SCR");
  EXPECT_TRUE(read.script) << read.error;
  return read.script ? *read.script : Script{};
}

std::string Transcript(const Report& report, bool showPassword) {
  std::ostringstream out;
  PrintReport(out, report, PasswordShown(showPassword));
  return out.str();
}

TEST(Misalignment, TheBoardTookAnotherNameOrPasswordThanTheScriptTypes) {
  struct Case {
    size_t index;  // of the worked example's line, from 0
    const char* replacement;
    int failingLine;
    const char* why;    // as the verdict shows it, the password hidden
    const char* shown;  // the same with --show-password; nullptr: as `why`
  };
  const Case cases[] = {
      {13, "send \"JO|HN DOE |\"", 14,
       "line 14's \"|\" ends the name early: the board took \"JO\" as the first name, \"HN\" as "
       "the last name and \"***\" as the password; then line 15 waited 180 s for \"ord\" while "
       "the board was asking \"Press (Enter) to continue?\"",
       "line 14's \"|\" ends the name early: the board took \"JO\" as the first name, \"HN\" as "
       "the last name and \"DOE\" as the password; then line 15 waited 180 s for \"ord\" while "
       "the board was asking \"Press (Enter) to continue?\""},
      {13, "send \"JOHN S|MITH |\"", 14,
       "line 14's \"|\" ends the name early: the board took \"JOHN\" as the first name, \"S\" as "
       "the last name and \"****\" as the password",
       "line 14's \"|\" ends the name early: the board took \"JOHN\" as the first name, \"S\" as "
       "the last name and \"MITH\" as the password"},
      {15, "send \"SEC|RET |\"", 16,
       "line 16's \"|\" ends the password early: the board took \"***\" as the password; \"***\" "
       "answered \"Press (Enter) to continue?\"",
       "line 16's \"|\" ends the password early: the board took \"SEC\" as the password; \"RET\" "
       "answered \"Press (Enter) to continue?\""},
      {13, "send \"MARY ANN SMITH |\"", 14,
       "line 14 types more than a first and a last name: the board took \"MARY\" as the first "
       "name, \"ANN\" as the last name and \"*****\" as the password",
       "line 14 types more than a first and a last name: the board took \"MARY\" as the first "
       "name, \"ANN\" as the last name and \"SMITH\" as the password"},
      // A blank cuts the password as a bar does; a ";" between the names
      // and blanks around the password are what the board reads them as.
      {15, "send \"SEC RET |\"", 16,
       "line 16's blank ends the password early: the board took \"***\" as the password; "
       "\"***\" answered \"Press (Enter) to continue?\"",
       "line 16's blank ends the password early: the board took \"SEC\" as the password; "
       "\"RET\" answered \"Press (Enter) to continue?\""},
      // A password line without its Enter: the next line's Enter ends what
      // it typed, and that stays hidden where it is quoted.
      {15, "send \"X|SECRET\"", 16,
       "line 16's \"|\" ends the password early: the board took \"*\" as the password; "
       "\"******\" answered \"Press (Enter) to continue?\"",
       "line 16's \"|\" ends the password early: the board took \"X\" as the password; "
       "\"SECRET\" answered \"Press (Enter) to continue?\""},
      // Answers stacked on the graphics line take the names before the name
      // line runs: no bar and no third word to blame, only the line that
      // meant to give them.
      {11, "send \"Y Q NS JOHN SMITH |\"", 14,
       "the board did not take line 14's name as it is typed: the board took \"JOHN\" as the "
       "first name and \"SMITH\" as the last name",
       nullptr},
      // Without the name line the board asks for the name until the next wait gives up.
      {13, nullptr, 14,
       "waited 180 s for \"ord\" while the board was asking \"What is your first name?\"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replacement != nullptr ? c.replacement : "(left out)");
    const Script script = WorkedExampleWith(c.index, c.replacement);
    const Report report = DryRunScript(script, DeriveTraits(script));
    ASSERT_FALSE(report.verdict.passed) << Transcript(report, true);
    EXPECT_EQ(report.verdict.failure->line, c.failingLine);
    const std::string masked = Transcript(report, false);
    const std::string shown = Transcript(report, true);
    EXPECT_NE(masked.find(std::string(": ") + c.why), std::string::npos) << masked;
    EXPECT_NE(shown.find(std::string(": ") + (c.shown != nullptr ? c.shown : c.why)),
              std::string::npos)
        << shown;
    // The password line's own text never shows unasked for.
    EXPECT_EQ(masked.find("SECRET"), std::string::npos) << masked;
    EXPECT_EQ(masked.find("RET\""), std::string::npos) << masked;
  }
}

TEST(Misalignment, AnswersTheBoardReadsAsTypedPass) {
  for (const auto& [index, line] : {std::pair<size_t, const char*>{13, "send \"JOHN;SMITH |\""},
                                    {15, "send \"  SECRET  |\""}}) {
    const Script script = WorkedExampleWith(index, line);
    const Report report = DryRunScript(script, DeriveTraits(script));
    EXPECT_TRUE(report.verdict.passed) << Transcript(report, true);
  }
}

// What a password line typed, ended by the next line's Enter at another
// prompt, comes back as the board's echo; a wait that matches on the echo
// shows it, hidden unless asked for.
TEST(Misalignment, TheEchoOfWhatAPasswordLineTypedStaysHidden) {
  const Script script = WorkedExampleWith(15, "send \"X|yes?\"");
  const Report report = DryRunScript(script, DeriveTraits(script));
  const std::string masked = Transcript(report, false);
  EXPECT_NE(masked.find("board    echoes \"****\"\n"), std::string::npos) << masked;
  EXPECT_EQ(masked.find("echoes \"yes?\""), std::string::npos) << masked;
  EXPECT_NE(Transcript(report, true).find("board    echoes \"yes?\"\n"), std::string::npos);
}

TEST(Misalignment, EachMatchedPromptNamesTheLineThatAnsweredIt) {
  const Script script = WorkedExampleWith(13, "send \"JO|HN DOE |\"");
  const Report report = DryRunScript(script, DeriveTraits(script));
  std::vector<std::string> matches;
  for (const Event& event : report.events) {
    if (event.kind == Event::kMatched) matches.push_back(event.text);
  }
  // The last name and the password were answered unasked, so no wait
  // matched their prompts; the wait for "ord" never matched at all.
  EXPECT_EQ(matches, (std::vector<std::string>{"\"o?\", answered by line 12's \"Y\"",
                                               "\"ame\", answered by line 14's \"JO\""}));
  // The verdict tells what the board took, not what the script meant.
  EXPECT_NE(VerdictLine(report.verdict).find("Before that: logged on as JO HN,"),
            std::string::npos);
}

}  // namespace
}  // namespace lw::dryrun
