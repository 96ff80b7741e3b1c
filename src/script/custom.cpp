// The caller's own wait-and-send pairs: one pair per pass of the entry screen,
// each written to the script the moment it is accepted.
#include <chrono>
#include <string>

#include "platform/line_editor.h"
#include "screen/window_text.h"
#include "screen/windows.h"
#include "script/ask.h"
#include "script/lines.h"
#include "script/questionnaire.h"

namespace lw {

namespace {

// A second's rest before the pairs begin and before the closing window.
constexpr std::chrono::seconds kRest{1};

void PrintIntroduction(Console& console) {
  console.Locate(7, 1);
  console.Color(kLightRed);
  console.Print("ZELK Custom Processor: ");
  console.Color(kLightGray);
  console.PrintLine("Create your own Script!  You tell ZELK");
  console.PrintLine("                       what to look for and what to send.");
  console.NewLine();
}

// One pass: a cleared screen, the two texts, and their echo below.
void AskPair(Session& s) {
  Pc& pc = s.pc;
  Console& console = pc.console;
  LogonAnswers& a = s.answers;

  console.Cls();
  console.Locate(2, 1);
  console.Color(kLightGreen);
  console.PrintLine(" ZELK Custom Processor:");
  console.NewLine();
  console.Color(kLightGray);
  console.NewLine();
  console.PrintLine(" (Tell Zelk what to look for! so we no when to Send the Data)");
  console.NewLine();

  console.Color(kYellow);
  a.customWaitFor = ReadField(pc, "Waitfor String");
  console.NewLine();
  console.Color(kLightGray);
  console.PrintLine(" (Tell Zelk what to Send after finding the ~Waitfor~ String.)");
  console.NewLine();
  console.Color(kYellow);
  a.customSend = ReadField(pc, "   Send String");

  console.Locate(14, 1);
  console.Color(kLightBlue);
  console.Print("WaitFor: ");
  console.Color(kLightCyan);
  console.PrintLine(a.customWaitFor);
  console.Locate(16, 1);
  console.Color(kLightBlue);
  console.Print("   Send: ");
  console.Color(kLightCyan);
  console.PrintLine(a.customSend);
}

// The dialogue ends on a cleared screen with a small window that stays open:
// yellow on red when a pair was dropped, white on blue when the user was done.
void ShowClosingWindow(Session& s, int attr) {
  s.pc.Wait(kRest);
  s.pc.console.Cls();
  OpenWindow(s.pc, s.windows, 2, 20, 5, 40, attr, BoxFrame::kSingle, Shadow::kLowerLeft,
             Animation::kExplode);
  CenterInWindow(s.pc, s.windows, 2, "LOGWRIGHT");
}

}  // namespace

void AskCustomCommands(Session& s) {
  Pc& pc = s.pc;
  Console& console = pc.console;
  LogonAnswers& a = s.answers;

  PrintIntroduction(console);
  Key customize = AskKey(pc, 11, kLightCyan, "Load ZELK Script Customization? <y/n>: ", "YN",
                         PromptEnd::kStayOnLine);
  a.customizeScript = KeyText(customize);
  ShowYesNo(pc, customize, kYellow);
  if (FoldKey(customize) == 'N') return;
  pc.Wait(kRest);

  for (;;) {
    AskPair(s);

    Key process = AskKey(pc, 18, kLightRed, "    Process Custom Command? <y/n>: ", "YN",
                         PromptEnd::kStayOnLine);
    a.customProcess = KeyText(process);
    if (FoldKey(process) == 'N') {
      ShowYesNo(pc, process, kLightRed);
      ShowClosingWindow(s, ColorAttr(kYellow, kRed));
      return;
    }
    ShowYesNo(pc, process, kWhite);
    // The user's own texts go out as typed: never folded.
    s.script.WriteLine(where::kCustom, lines::Wait(a.customWaitFor));
    s.script.WriteLine(where::kCustom, lines::Send(a.customSend + " |"));

    Key another = AskKey(pc, 20, kLightRed, "Add another Custom Command? <y/n>: ", "YN",
                         PromptEnd::kStayOnLine);
    a.customAnother = KeyText(another);
    if (FoldKey(another) == 'N') {
      ShowYesNo(pc, another, kWhite);
      ShowClosingWindow(s, ColorAttr(kWhite, kBlue));
      return;
    }
  }
}

}  // namespace lw
