// The dry run does what the live line does with the same script: the cases
// where the two used to part, each a row, played on the modelled board on
// its virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_texts.h"
#include "board/traits.h"
#include "driver/main_cycle.h"
#include "dryrun/dry_run.h"
#include "support/virtual_host.h"
#include "support/worked_example.h"

namespace lw::dryrun {
using namespace lw::run;
using namespace lw::board;
namespace {

// The worked example's lines, from 0, some replaced.
struct Change {
  size_t index;
  std::string line;
};
std::string WorkedExampleWith(const std::vector<Change>& changes) {
  std::vector<std::string> lines = test::WorkedExampleLines();
  for (const Change& change : changes) lines[change.index] = change.line;
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

Report OnItsOwnBoard(const std::string& bytes) {
  ReadResult read = ParseScript(bytes, "MYBOARD.SCR");
  EXPECT_TRUE(read.script) << read.error;
  if (!read.script) return {};
  return DryRunScript(*read.script, DeriveTraits(*read.script));
}

std::string Transcript(const Report& report) {
  std::ostringstream out;
  PrintReport(out, report, Password::kShown);
  return out.str();
}

bool Achieved(const Report& report, const std::string& what) {
  const std::vector<std::string>& achieved = report.verdict.achieved;
  return std::find(achieved.begin(), achieved.end(), what) != achieved.end();
}

// The board sends the file its d command named; the script's Download takes
// whatever its protocol brings. Xmodem and ASCII carry no name, so the file
// is the script's; Ymodem's sender names it.
// The worked example answers the graphics question Y: the board's prompts
// come in colour, its waits see the text as the screen shows it, and the
// transcript leaves the colour codes out (the password field's cursor move,
// no colour, stays a note). A wait across a colour change in the command
// prompt matches as well.
TEST(LineAgreement, ColourInThePromptsMissesNoWaitAndStaysOutOfTheTranscript) {
  const std::string across = "waitfor \"left) Main Board Command?\"";
  for (const std::vector<Change>& changes :
       {std::vector<Change>{}, std::vector<Change>{{22, across}, {24, across}}}) {
    const Report report = OnItsOwnBoard(WorkedExampleWith(changes));
    const std::string transcript = Transcript(report);
    SCOPED_TRACE(transcript);
    EXPECT_TRUE(report.verdict.passed);
    EXPECT_TRUE(Achieved(report, "GAME.ZIP received with Xmodem"));
    EXPECT_EQ(transcript.find('\x1b'), std::string::npos);
    EXPECT_EQ(transcript.find("m>"), std::string::npos) << "no colour code as a note";
    EXPECT_NE(transcript.find("board    Password (Dots will echo)? (            )<ESC[13D>\n"),
              std::string::npos);
    EXPECT_NE(transcript.find("board    (59 min. left) Main Board Command?\n"), std::string::npos);
  }
}

TEST(LineAgreement, ADownloadTakesWhatTheBoardSends) {
  struct Case {
    const char* request;   // the d command
    const char* download;  // the script's Download
    bool passes;
    const char* received;  // as the verdict names it
  };
  const Case cases[] = {
      {"send \"d GAME.ZIP X |\"", "Download XM \"OTHER.ZIP\"", true,
       "OTHER.ZIP received with Xmodem"},
      {"send \"d GAME.ZIP A |\"", "Download AS \"OTHER.TXT\"", true,
       "OTHER.TXT received with ASCII"},
      {"send \"d GAME.ZIP Y |\"", "Download YM \"OTHER.ZIP\"", true,
       "GAME.ZIP received with Ymodem"},
      {"send \"d GAME.ZIP X |\"", "Download XM \"game.zip\"", true,
       "game.zip received with Xmodem"},
      // Another protocol than the board's is no transfer.
      {"send \"d GAME.ZIP X |\"", "Download YM \"GAME.ZIP\"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.request) + " / " + c.download);
    const Report report = OnItsOwnBoard(WorkedExampleWith({{25, c.request}, {26, c.download}}));
    EXPECT_EQ(report.verdict.passed, c.passes) << Transcript(report);
    if (c.passes) {
      EXPECT_TRUE(Achieved(report, c.received)) << Transcript(report);
      EXPECT_TRUE(report.verdict.missed.empty()) << Transcript(report);
    } else {
      ASSERT_TRUE(report.verdict.failure);
      EXPECT_EQ(report.verdict.failure->line, 28) << Transcript(report);
      EXPECT_EQ(report.verdict.missed, std::vector<std::string>{"GAME.ZIP not received"});
    }
  }
}

// The keys that add one custom pair, from the customization question on.
std::string CustomPairKeys(const std::string& waitFor, const std::string& send) {
  return "y" + waitFor + "\r" + send + "\r" + "yn";
}

// Two runs of the questionnaire with one custom pair: the worked example,
// whose pair follows its download, and a script without scans or
// downloads, whose pair follows its first wait for the command prompt.
struct Questionnaire {
  const char* name;
  std::string (*keys)(const std::string& customKeys);
  const char* file;
};
const Questionnaire kQuestionnaires[] = {
    {"the worked example",
     [](const std::string& custom) {
       // The worked example's keys, its "no custom commands" replaced.
       std::string keys(test::kWorkedExampleKeys);
       const std::string tail = "nyy\r";
       return keys.substr(0, keys.size() - tail.size()) + custom + tail.substr(1);
     },
     "MYBOARD.SCR"},
    {"no scans, no downloads",
     [](const std::string& custom) {
       return "PLAIN\r" "nnn " "n" "nn" "Ann\rLee\rpw\r" "n" "nn" "n" + custom + "n" "x";
     },
     "PLAIN.SCR"},
};

std::string Written(const Questionnaire& questionnaire, const std::string& customKeys) {
  test::VirtualHost host;
  host.Type(questionnaire.keys(customKeys));
  RunLogwright(host);
  return host.files.Contents(questionnaire.file);
}

// Wait texts a caller may type for a pair of their own: every piece of
// every text the model shows (as the line editor takes it, up to a comma),
// the words of the sysop's displays, and a few of no prompt at all.
std::vector<std::string> CustomWaitTexts() {
  std::set<std::string> all = {"", "Enter your choice", "time", "Menu 1?", "ZZZ"};
  for (const std::string& text : ModelTexts()) {
    for (size_t from = 0; from < text.size(); ++from) {
      for (size_t length = 1; from + length <= text.size(); ++length) {
        all.insert(text.substr(from, length).substr(0, text.substr(from, length).find(',')));
      }
    }
  }
  for (std::string_view word : board::texts::kCommonWords) all.emplace(word);
  for (std::string_view word : board::texts::kDisplayWords) all.emplace(word);
  return {all.begin(), all.end()};
}

// The questionnaire's own script passes on its own board, whatever its
// custom pair waits for: the sysop's prompt comes where the script waits
// for it, and nowhere else.
TEST(LineAgreement, TheQuestionnairesScriptPassesWhateverItsCustomPairWaitsFor) {
  const std::vector<std::string> waits = CustomWaitTexts();
  ASSERT_GT(waits.size(), 5000u);
  for (const Questionnaire& questionnaire : kQuestionnaires) {
    SCOPED_TRACE(questionnaire.name);
    // The questionnaire writes a pair as two lines: here they are checked
    // once, then written into the script for each wait text in turn.
    const std::string plain = Written(questionnaire, "n");
    const std::string one = Written(questionnaire, CustomPairKeys("Is this correct?", "R"));
    const std::string pair = "waitfor \"Is this correct?\"\r\nsend \"R |\"\r\n";
    const size_t at = one.find(pair);
    ASSERT_NE(at, std::string::npos) << one;
    ASSERT_EQ(one.substr(0, at) + one.substr(at + pair.size()), plain);
    int failed = 0;
    for (const std::string& wait : waits) {
      const std::string bytes = one.substr(0, at) + "waitfor \"" + wait + "\"\r\nsend \"R |\"\r\n" +
                                one.substr(at + pair.size());
      ReadResult read = ParseScript(bytes, questionnaire.file);
      ASSERT_TRUE(read.script) << read.error;
      const Report report = DryRunScript(*read.script, DeriveTraits(*read.script));
      if (!report.verdict.passed && ++failed <= 3) {
        ADD_FAILURE() << "waitfor \"" << wait << "\"\n" << Transcript(report);
      }
    }
    EXPECT_EQ(failed, 0);
  }
}

// Pairs typed at the questionnaire itself, also several, and pairs that
// wait for what an earlier one sent: the echo meets those, not an invented
// prompt of the sysop's.
TEST(LineAgreement, CustomPairsTypedAtTheQuestionnairePass) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const Pairs cases[] = {
      {{"correct?", "Y"}},
      {{"ame", "JOHN"}},
      {{"yes?", "Y"}},
      {{"More?", "NS"}},
      {{"ommand?", "same time"}, {"time", "R"}},
      {{"tinue", ""}, {"ord", "X"}, {"o?", "Y"}},
      {{"Thanks", "Q"}, {"Thanks", "Q"}},
      {{"ommand?", "N U S"}, {"ommand?", "R"}},
  };
  for (const Questionnaire& questionnaire : kQuestionnaires) {
    for (const Pairs& pairs : cases) {
      std::string keys = "y";
      for (size_t i = 0; i < pairs.size(); ++i) {
        keys += pairs[i].first + "\r" + pairs[i].second + "\r" + "y" +
                (i + 1 < pairs.size() ? "y" : "n");
      }
      SCOPED_TRACE(std::string(questionnaire.name) + ", pairs from " + pairs.front().first);
      const std::string bytes = Written(questionnaire, keys);
      for (const auto& [waitFor, send] : pairs) {
        ASSERT_NE(bytes.find("waitfor \"" + waitFor + "\"\r\nsend \"" + send + " |\"\r\n"),
                  std::string::npos)
            << bytes;
      }
      const Report report = OnItsOwnBoard(bytes);
      EXPECT_TRUE(report.verdict.passed) << Transcript(report);
      // A wait that the echo of the pair before meets gets no sysop's prompt.
      for (size_t i = 1; i < pairs.size(); ++i) {
        if (pairs[i - 1].second.find(pairs[i].first) == std::string::npos) continue;
        for (const Event& event : report.events) {
          EXPECT_FALSE(event.kind == Event::kBoard && event.text == "\r\n" + pairs[i].first)
              << Transcript(report);
        }
      }
      // What a pair sends after the log-on is no password, whatever it waits for.
      for (const Event& event : report.events) {
        for (const auto& [waitFor, send] : pairs) {
          if (event.kind == Event::kSend && !send.empty() && event.text == send + " |") {
            EXPECT_EQ(event.masked, "") << event.text;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace lw::dryrun
