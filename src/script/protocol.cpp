// The protocol dialogue, the multilingual board, the way out at an empty
// script name, and the two blocks of the summary that describe the scans and
// downloads.
#include <chrono>
#include <string>

#include "platform/errors.h"
#include "script/ask.h"
#include "script/lines.h"
#include "script/questionnaire.h"

namespace lw {

namespace {

// The chosen protocol's name stays a second before the next screen.
constexpr std::chrono::seconds kChoiceShown{1};
// Escape at the empty name: the screen rests before it is cleared.
constexpr std::chrono::seconds kBeforeQuitting{3};
// Resuming blanks the quit prompt's row this far.
constexpr int kQuitPromptWidth = 64;

// The one place the three protocols are named.
struct Protocol {
  char key;
  const char* dialogueName;
  const char* code;
  const char* summaryName;
};
constexpr Protocol kProtocols[] = {
    {'Y', "Ymodem", "YM", "Ymodem"},
    {'X', "Xmodem", "XM", "Xmodem"},
    {'A', "Ascii", "AS", "Ascii."},
};

const Protocol* FindProtocol(char folded) {
  for (const Protocol& protocol : kProtocols) {
    if (protocol.key == folded) return &protocol;
  }
  return nullptr;
}

}  // namespace

void AskProtocol(Session& s) {
  Console& console = s.pc.console;
  console.Cls();
  console.Color(kYellow);
  console.PrintLine("Protocol Choice:");
  console.NewLine();
  console.Color(kLightCyan);
  console.PrintLine("                (Y)modem          <A>scii          <X>modem");

  // Escape is no way out here: only a protocol letter ends the dialogue.
  Key key = AskKey(s.pc, 6, kLightGreen, " Protocol: ", "YXA", PromptEnd::kStayOnLine);
  const Protocol& chosen = *FindProtocol(static_cast<char>(FoldKey(key)));
  console.Color(kLightRed);
  console.PrintLine(chosen.dialogueName);
  s.pc.Wait(kChoiceShown);
  s.answers.protocolChoice = std::string(1, chosen.key);
  s.answers.protocolCode = chosen.code;
}

void AskMultilingual(Session& s) {
  Console& console = s.pc.console;
  // The heading stays up through the log-on and scan questions below it.
  console.Cls();
  console.Color(kLightGreen);
  console.Print("             ZELV (TM) ");
  console.Color(kWhite);
  console.Print("Creating Telix Script: ");
  console.Color(kLightBlue);
  console.PrintLine(Fold(s.answers.scriptFileName) + ".SCR");

  Key key =
      AskKey(s.pc, 4, kLightCyan, "Multilingual Board     <y/n>: ", "YN", PromptEnd::kStayOnLine);
  s.answers.multilingual = KeyText(key);
  ShowYesNo(s.pc, key, kLightGray);
  if (FoldKey(key) == 'Y') {
    // A multilingual board asks for a language first: Enter takes its default.
    s.script.WriteLine(where::kMultilingual, lines::Wait("hange"));
    s.script.WriteLine(where::kMultilingual, lines::Send("|"));
  }
}

void QuitOrResume(Session& s) {
  Console& console = s.pc.console;
  console.Locate(13, 1);
  console.Color(kLightGray);
  console.Print("             Press");
  console.Color(kYellow);
  console.Print(" ESC");
  console.Color(kLightGray);
  console.PrintLine("ape to Quit, or any other key to resume.");

  if (s.pc.ReadKey() == kEscape) {
    // The title screen's window is still open beneath the name box.
    RemoveWindow(s.pc, s.windows);
    s.pc.Wait(kBeforeQuitting);
    console.Cls();
    throw EndProgram{};
  }
  console.Locate(13, 1);
  console.Color(kLightGray);
  console.PrintLine(std::string(kQuitPromptWidth, ' '));
  throw ResumeAtFileName{};
}

void ShowScanArea(Session& s) {
  Console& console = s.pc.console;
  console.Color(kLightGreen);
  console.Print("Files Scan (New): ");
  char area = FoldedKey(s.answers.fileScanArea);
  console.Color(kYellow);
  console.PrintLine(area == 'U' ? "Upload Dir Only" : area == 'A' ? "Every Directory" : "");
  console.Color(kLightGreen);
}

void ShowDownloadSummary(Session& s) {
  Console& console = s.pc.console;
  const Protocol* protocol = FindProtocol(FoldedKey(s.answers.protocolChoice));
  console.Color(kLightGreen);
  console.Print("   File Protocol: ");
  console.Color(kYellow);
  console.PrintLine(protocol ? protocol->summaryName : "None");
  console.Color(kLightGreen);
  console.Print(" Files Receiving:");
  console.Color(kYellow);
  console.PrintNumber(s.answers.downloadCount);
  console.PrintLine("Selected");
}

}  // namespace lw
