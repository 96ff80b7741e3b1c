/*
 * Pins the exact text of each line form that can go into a script, then runs the check that
 * recognises such lines. The first test feeds every built line to IsScriptLine as well, so a form
 * changed in the builder but not in the check fails there. The second gives the check near misses.
 */
#include "script/lines.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

TEST(LineForms, EachFormIsExact) {
  struct Case {
    std::string built;
    const char* exact;
  };
  const Case cases[] = {
      {lines::Note("x y"), ". x y"},
      {lines::Spacer(), " "},
      {lines::Timeout(), "timeout 180 failed"},
      {lines::Clear(), "CLEAR"},
      {lines::BannerMessage(" *** A *** "), "Message \" *** A *** \""},
      {lines::FailureMessage(), "message \"Logon Failed\""},
      {lines::Wait("o?"), "waitfor \"o?\""},
      {lines::Wait(""), "waitfor \"\""},
      {lines::Send("Y|"), "send \"Y|\""},
      {lines::Send("say \"hi\" |"), "send \"say \"hi\" |\""},  // quotes are not escaped
      {lines::Download("XM", "GAME.ZIP"), "Download XM \"GAME.ZIP\""},
      {lines::Dial("12"), "Dial \"12\""},
      {lines::OnlineJump(), "IfOnline GO"},
      {lines::Label("GO"), "GO:"},
      {lines::Label("failed"), "failed:"},
      {lines::CallLog(), "ONLog \"ZELKCALL.LOG\""},
      {lines::Alarm(), "ALARM"},
      {lines::HangUp(), "HangUp"},
      {lines::LogOff(), "OffLog"},
      {lines::Stop(), "stop"},
  };
  // An empty wait text and quotes inside a text are legal, so the check has to accept both.
  for (const Case& c : cases) {
    EXPECT_EQ(c.built, c.exact);
    EXPECT_TRUE(lines::IsScriptLine(c.built)) << c.built;
  }
}

// Each entry is slightly off: no closing quote, a trailing blank, the wrong case, two blanks where
// the spacer has one, a control character, or a dot with no blank after it. Matching is exact, so
// "Clear" is not "CLEAR".
TEST(LineForms, TheCheckRefusesWhatTheProgramNeverWrites) {
  for (const char* line :
       {"", "  ", "send |", "send \"x", "Send \"x\"", "waitfor \"x\" ", "Download ZM \"A\"",
        "Clear", "stop ", "go:", "message \"Other\"", "send \"\x01\"", ".no blank"}) {
    EXPECT_FALSE(lines::IsScriptLine(line)) << "[" << line << "]";
  }
}

}  // namespace
}  // namespace lw
