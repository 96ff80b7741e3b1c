// What the script does at the board's command prompt once the caller is in:
// the mail scan, the new-file scan and the downloads; then the closing lines
// and the prompt that leads to the end screens.
#include <chrono>
#include <string>

#include "platform/line_editor.h"
#include "script/ask.h"
#include "script/ask_below.h"
#include "script/lines.h"
#include "script/questionnaire.h"

namespace lw {

namespace {

// No new-file scan: the answer stays a second before the downloads' screen.
constexpr std::chrono::seconds kNoScanShown{1};

// U)pload Directory and A)ll Directories under "Scan:", key letters bright.
void PrintScanMenu(Console& console) {
  console.Locate(19, 1);
  console.Color(kLightGray);
  console.PrintLine("Scan:");
  console.Locate(20, 15);
  console.Color(kWhite);
  console.Print("U");
  console.Color(kLightRed);
  console.Print(")");
  console.Color(kLightGray);
  console.PrintLine("pload Directory");
  console.Locate(21, 15);
  console.Color(kWhite);
  console.Print("A");
  console.Color(kLightRed);
  console.Print(")");
  console.Color(kLightGray);
  console.PrintLine("ll Directories");
}

void AskScans(Session& s) {
  Pc& pc = s.pc;
  Console& console = pc.console;
  LogonAnswers& a = s.answers;
  auto write = [&](const std::string& line) { s.script.WriteLine(where::kScans, line); };

  a.mailScan = KeyText(AskYesNoBelow(pc, 15, kLightMagenta,
                                     "Scan Message Base Since Last Call?            <y/n>: ", 54,
                                     kLightRed));
  console.Color(kWhite);
  if (Fold(a.mailScan) == "Y") {
    write(lines::Send("Y|"));
    write(lines::Wait("tinue"));
    write(lines::Send("|"));
  } else {
    write(lines::Send("N |"));
  }
  write(lines::Wait("ommand?"));

  a.fileScan = KeyText(AskYesNoBelow(
      pc, 16, kLightBlue, "New File Scan on Since Last Call?             <y/n>: ", 54, kLightRed));
  if (Fold(a.fileScan) == "N") {
    pc.Wait(kNoScanShown);
    return;
  }
  for (;;) {
    PrintScanMenu(console);
    Key area = pc.ReadKey();
    if (FoldKey(area) == 'U' || FoldKey(area) == 'A') {
      a.fileScanArea = KeyText(area);
      break;
    }
    // A refused key draws the answer and the menu again over themselves.
    console.Locate(16, 54);
    ShowYesNo(pc, 'Y', kLightRed);
  }
  write(lines::Send("N " + Fold(a.fileScanArea) + " S |"));
  write(lines::Wait("ommand?"));
}

// One file screen: the running count blinks in yellow over the name prompt.
void DrawFileScreen(Session& s) {
  Console& console = s.pc.console;
  console.Cls();
  console.Locate(1, 1);
  console.Color(kYellow);
  console.Print("Files Downloading: ");
  console.Color(Blinking(kYellow));
  console.PrintNumber(s.answers.downloadCount);
  console.NewLine();
}

void AskDownloads(Session& s) {
  Pc& pc = s.pc;
  Console& console = pc.console;
  LogonAnswers& a = s.answers;
  auto write = [&](const std::string& line) { s.script.WriteLine(where::kDownloads, line); };

  console.Color(kLightRed);
  console.Cls();
  console.NewLine();
  console.PrintLine("Note if you say YES! this Script is only Valid for 1 Call!");
  console.NewLine();
  console.NewLine();

  Key download = AskKey(pc, 5, kLightCyan, "       Download File(s) on Call <y/n>: ", "YN",
                        PromptEnd::kStayOnLine);
  a.downloadOnCall = KeyText(download);
  ShowYesNo(pc, download, kYellow);
  if (FoldKey(download) == 'N') return;
  a.downloadCount = 1;
  AskProtocol(s);

  for (;;) {
    do {
      DrawFileScreen(s);
      console.Locate(3, 1);
      console.Color(kLightBlue);
      a.downloadFileName = ReadField(pc, "File to Download");
    } while (a.downloadFileName.empty());

    std::string file = Fold(a.downloadFileName);
    write(lines::Send("d " + file + " " + a.protocolChoice + " |"));
    write(lines::Download(a.protocolCode, file));
    write(lines::Wait("tinue"));
    write(lines::Send("|"));

    console.Color(kWhite);
    Key another = AskKey(pc, 5, kLightCyan, "         Download another File? <y/n>: ", "YN",
                         PromptEnd::kStayOnLine);
    a.downloadAnother = KeyText(another);
    ShowYesNo(pc, another, kYellow);
    if (FoldKey(another) == 'N') return;
    // Every further file goes through the protocol chosen for the first.
    console.Color(kWhite);
    write(lines::Wait("ommand?"));
    console.Cls();
    ++a.downloadCount;
  }
}

}  // namespace

// The scans come first because their last wait brings the script to the prompt where downloads are
// requested.
void AskScansAndDownloads(Session& s) {
  AskScans(s);
  AskDownloads(s);
}

Key FinishScript(Session& s) {
  Console& console = s.pc.console;
  auto write = [&](const std::string& line) { s.script.WriteLine(where::kClosingLines, line); };

  console.Color(kWhite);
  write(lines::Stop());
  write(lines::Spacer());
  write(lines::Label("failed"));
  write(lines::FailureMessage());
  s.script.Close();

  console.NewLine();
  console.NewLine();
  console.Color(kWhite);
  console.Print("Please Call Kelvane, ");
  console.Color(kYellow);
  console.Print("ZELV Created: ");
  console.Color(kLightGreen);
  console.Print(Fold(s.answers.scriptFileName) + ".SCR");
  console.NewLine();

  console.Color(kLightBlue);
  console.NewLine();
  console.NewLine();
  console.Print("Press Any key to Continue, or  <");
  console.Color(kLightCyan);
  console.Print("?");
  console.Color(kLightBlue);
  console.Print("> for Script Stats.");
  console.NewLine();
  return s.pc.ReadKey();
}

}  // namespace lw
