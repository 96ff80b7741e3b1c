/*
 * Runs the two closing yes/no questions, hang-up and log-off, and checks the lines they add to the
 * script along with what stands on the screen. Each question repeats until it gets y or n in
 * either case, writes its lines on yes and nothing on no. The last test calls both in turn on one
 * rig, since they append to the same script and their order there is the order of the calls.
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

TEST(EndingQuestions, HangUpWritesLeaveAndHangUpOnYesOnly) {
  struct Case {
    const char* keys;
    const char* answer;
    std::vector<std::string> lines;
  };
  // Yes gives two lines, the send first, so that the board is told before the line drops. The last
  // case has three refused keys, Escape, "?" and "q", before its "n".
  const Case cases[] = {
      {"y", "Yes", {"send \"G |\"", "HangUp"}},
      {"Y", "Yes", {"send \"G |\"", "HangUp"}},
      {"n", "No", {}},
      {"N", "No", {}},
      {"\x1b?qn", "No", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SessionRig rig;
    // Whatever the custom commands left on row 15 stays there.
    rig.pc.console.Locate(15, 1);
    rig.pc.console.Print("row fifteen");
    std::vector<std::string> screens;
    // Keeps the screen as it stands before each read, so that a refused key can be shown to change
    // nothing.
    rig.host.beforeKey = [&](const Video& v, const Console&) {
      screens.push_back(test::ScreenDump(v));
    };
    rig.host.Type(c.keys);
    AskHangUp(rig.s);
    EXPECT_EQ(rig.Lines(), c.lines);
    const Video& v = rig.video();
    EXPECT_TRUE(ShowsAt(v, 13, 1, "      Hang-Up at End of Script, <y/n>: ", 11));
    EXPECT_TRUE(ShowsAt(v, 13, 40, c.answer, 14));
    EXPECT_EQ(test::TextAt(v, 15, 1, 11), "row fifteen");
    EXPECT_EQ(RowText(v, 14), std::string(80, ' '));
    for (const std::string& screen : screens) EXPECT_EQ(screen, screens.front());
    // The answer is stored as typed: the last key in the string, with its case kept, so "Y" stays
    // "Y".
    EXPECT_EQ(rig.answers.hangUpAtEnd, std::string(1, c.keys[std::string(c.keys).size() - 1]));
  }
}

TEST(EndingQuestions, LogOffWritesOffLogOnYesOnlyAndWaitsInTheAnswerColour) {
  struct Case {
    const char* keys;
    const char* answer;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"y", "Yes", {"OffLog"}},
      {"xN", "No", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SessionRig rig;
    std::vector<int> colorsAtRead;
    rig.host.beforeKey = [&](const Video&, const Console& console) {
      // Notes the colour set on the console while the question waits for its key.
      colorsAtRead.push_back(console.foreground());
    };
    rig.host.Type(c.keys);
    AskLogOff(rig.s);
    EXPECT_EQ(rig.Lines(), c.lines);
    EXPECT_TRUE(ShowsAt(rig.video(), 15, 1, "Turn Log: OFF at end of Script, <y/n>: ", 11));
    EXPECT_TRUE(ShowsAt(rig.video(), 15, 40, c.answer, 14));
    // Builds a list of the same length filled with 14, so a single read in another colour fails,
    // even the one after the refused "x".
    EXPECT_EQ(colorsAtRead, std::vector<int>(colorsAtRead.size(), 14));
  }
}

TEST(EndingQuestions, BothYesEndWithLeaveHangUpThenOffLog) {
  SessionRig rig;
  rig.host.Type("yy");
  AskHangUp(rig.s);
  AskLogOff(rig.s);
  EXPECT_EQ(rig.Lines(), (std::vector<std::string>{"send \"G |\"", "HangUp", "OffLog"}));
}

}  // namespace
}  // namespace lw
