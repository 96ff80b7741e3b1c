// How the script ends the call: leave the board and hang up, and switch the
// call log off. Both print over whatever is on screen, on fixed rows.
#include "script/ask.h"
#include "script/lines.h"
#include "script/questionnaire.h"

namespace lw {

void AskHangUp(Session& s) {
  Key key = AskKey(s.pc, 13, kLightCyan, "      Hang-Up at End of Script, <y/n>: ", "YN",
                   PromptEnd::kStayOnLine);
  s.answers.hangUpAtEnd = KeyText(key);
  ShowYesNo(s.pc, key, kYellow);
  if (FoldKey(key) == 'Y') {
    s.script.WriteLine(where::kEnding, lines::Send("G |"));
    s.script.WriteLine(where::kEnding, lines::HangUp());
  }
}

void AskLogOff(Session& s) {
  Console& console = s.pc.console;
  Key key;
  do {
    console.Locate(15, 1);
    console.Color(kLightCyan);
    console.Print("Turn Log: OFF at end of Script, <y/n>: ");
    // The answer's colour is set before the key comes, not after.
    console.Color(kYellow);
    key = s.pc.ReadKey();
  } while (FoldKey(key) != 'Y' && FoldKey(key) != 'N');
  s.answers.logOffAtEnd = KeyText(key);
  ShowYesNo(s.pc, key, kYellow);
  if (FoldKey(key) == 'Y') s.script.WriteLine(where::kEnding, lines::LogOff());
}

}  // namespace lw
