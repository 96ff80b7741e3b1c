// The log-on questions: graphics, quick log-on and news in one send line, the
// caller's name and password, and the board's security message. They print
// below the heading row that the multilingual question left on screen.
#include <string>
#include <string_view>

#include "platform/line_editor.h"
#include "script/ask.h"
#include "script/ask_below.h"
#include "script/lines.h"
#include "script/questionnaire.h"

namespace lw {

namespace {

// A text prompt that asks again at the same place until its field holds something.
std::string AskText(Pc& pc, int row, std::string_view prompt, Echo echo = Echo::kPlain) {
  for (;;) {
    pc.console.Locate(row, 1);
    pc.console.Color(kYellow);
    std::string field = ReadField(pc, prompt, echo);
    if (!field.empty()) return field;
  }
}

void Write(Session& s, const std::string& line) {
  s.script.WriteLine(where::kLogon, line);
}

}  // namespace

void AskLogonQuestions(Session& s) {
  Pc& pc = s.pc;
  Console& console = pc.console;
  LogonAnswers& a = s.answers;

  // The board's graphics question ends in "o?"; quick log-on and the news
  // ride along on the same answer.
  Write(s, lines::Wait("o?"));
  console.NewLine();
  console.Color(kLightCyan);
  a.ansiGraphics =
      KeyText(AskYesNoBelow(pc, 5, kLightCyan, "Ansi Graphics?         <y/n>:", 31, kLightGray));
  a.quickLogon =
      KeyText(AskYesNoBelow(pc, 6, kLightCyan, "Quick Log-On           <y/n>:", 31, kLightGray));
  std::string graphics = Fold(a.ansiGraphics);
  if (Fold(a.quickLogon) == "N") {
    a.skipNews = "N";
    Write(s, lines::Send(graphics + " |"));
  } else {
    a.quickLogonKey = "Q";
    a.skipNews =
        KeyText(AskYesNoBelow(pc, 7, kLightCyan, "Skip News Msg          <y/n>:", 31, kLightGray));
    if (Fold(a.skipNews) == "Y") {
      a.newsKeys = "NS";
      Write(s, lines::Send(graphics + " " + a.quickLogonKey + " " + a.newsKeys + " |"));
    } else {
      a.newsKeys = " ";
      Write(s, lines::Send(graphics + " " + a.quickLogonKey + " |"));
    }
  }

  console.Color(kLightGreen);
  Write(s, lines::Wait("ame"));
  console.NewLine();
  a.firstName = AskText(pc, 9, "Your First Name");
  a.lastName = AskText(pc, 10, " Your Last Name");
  a.password = AskText(pc, 11, "System Password", Echo::kAsterisks);
  Write(s, lines::Send(Fold(a.firstName) + " " + Fold(a.lastName) + " |"));
  Write(s, lines::Wait("ord"));
  Write(s, lines::Send(Fold(a.password) + " |"));

  // Boards without a security message stop at "continue" after the log-on.
  console.NewLine();
  console.Color(kLightGreen);
  a.securityMessage = KeyText(AskYesNoBelow(
      pc, 14, kLightGreen, "Does this board display a Security Message?   <y/n>: ", 54, kLightRed));
  if (Fold(a.securityMessage) == "N") {
    Write(s, lines::Wait("tinue"));
    Write(s, lines::Send("|"));
  }

  console.Color(kLightCyan);
  Write(s, lines::Wait("es?"));
}

}  // namespace lw
