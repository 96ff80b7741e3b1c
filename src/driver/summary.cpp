// The script stats: one page of the answers the script was made from.
#include <string>
#include <string_view>

#include "driver/screens.h"
#include "platform/product.h"
#include "script/ask.h"
#include "script/questionnaire.h"

namespace lw {

namespace {

// Labels are 18 columns wide, so every value starts in column 19.
void SummaryLine(Console& console, std::string_view label, std::string_view value) {
  // Both colours are set on every call, so a line looks the same whatever colour the previous
  // output left behind.
  console.Color(kLightGreen);
  console.Print(label);
  console.Color(kYellow);
  console.Print(value);
  console.NewLine();
}

}  // namespace

// Reached from RunQuestionnaire when FinishScript returns '?'. It only reads the answers, through
// a const reference.
void ShowScriptStats(Session& s) {
  Console& console = s.pc.console;
  const LogonAnswers& a = s.answers;
  console.Cls();

  console.Color(kLightCyan, kBlue);
  console.Print("     Logwright ");
  console.Color(kRed, kBlue);
  console.Print(" Version 3.00  ");
  console.Color(kLightCyan, kBlue);
  console.Print(product::kTitleBarCredit);
  console.NewLine();

  // The lines below set only a foreground colour, so the black background is set here, once the
  // blue title bar is done.
  console.Color(kLightGreen, kBlack);
  console.NewLine();

  SummaryLine(console, "Script File Name: ", Fold(a.scriptFileName) + ".SCR");
  SummaryLine(console, "       User Name: ", Fold(a.firstName) + " " + Fold(a.lastName));
  // One asterisk per character: a password of five prints as *****, so its length shows but its
  // text does not.
  SummaryLine(console, "        Password: ", std::string(a.password.size(), '*'));
  SummaryLine(console, "    Multilingual: ", Fold(a.multilingual));
  SummaryLine(console, "    Ansi Grahics: ", Fold(a.ansiGraphics));
  SummaryLine(console, "    Quick Log-On: ", Fold(a.quickLogon));
  SummaryLine(console, "  Skip News File: ", Fold(a.skipNews));
  SummaryLine(console, "    Security Msg: ", Fold(a.securityMessage));
  SummaryLine(console, "  Read Mail Scan: ", Fold(a.mailScan));
  SummaryLine(console, "   New File Scan: ", Fold(a.fileScan));
  // Called between two summary lines, so that anything it prints falls directly under the scan
  // answer.
  if (FoldedKey(a.fileScan) == 'Y') ShowScanArea(s);
  SummaryLine(console, "   Download File: ", Fold(a.downloadOnCall));
  if (FoldedKey(a.downloadOnCall) == 'Y') ShowDownloadSummary(s);

  console.NewLine();
  console.Color(kWhite);
  console.PrintLine("Press Any Key to Continue.");
  // Holds the page until a key comes; the key's value is ignored, and returning lets RunCycle
  // finish with exit status 0.
  s.pc.ReadKey();
}

}  // namespace lw
