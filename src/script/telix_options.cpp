// What Telix itself does when the script runs: dial the board (a stand-alone
// script), record the call, sound the alarm at connection.
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/line_editor.h"
#include "screen/window_text.h"
#include "screen/windows.h"
#include "script/ask.h"
#include "script/lines.h"
#include "script/questionnaire.h"

namespace lw {

namespace {

// "?" opens the help and Escape leaves the program, so both count as answers.
constexpr std::string_view kStandAloneKeys = "YN?\x1B";

struct HelpRow {
  int rowOffset;
  const char* text;
};
constexpr HelpRow kHelpRows[] = {
    {2, "- HELP -"},
    {4, " Stand-Alone  Script, a ~Stand-Alone~ Script can  be loaded with  Telix  "},
    {5, " on the Command  line, or by using the  ALT - (S)cript Feature in Telix  "},
    {6, " and the Stand-Alone ZELV Script  will actually  DIAL  the board up and  "},
    {7, " run the Script  as Normal, a NON  Stand-alone Script is edited to your  "},
    {8, " dialing directory  so every  time you call that  board it will log you  "},
    {9, " in, with no hassle, basically after you edit the script name into your  "},
    {10, " directory you can basically forget about it and whenever you call that  "},
    {11, " board you just sit back and watch  ZELV  log you in!  We recommend you  "},
    {12, " dont use the  Stand-Alone  Script(s),  because they  are only good for  "},
    {13, " one call, because it would be easier  just to add it to your directory  "},
    {14, " if you planned on calling more than once.                               "},
    {16, "Hit a Key!"},
};

// Covers the prompt and the first three typed characters; a longer entry
// keeps the rest of its echo on screen.
constexpr int kDialPromptCover = 41;

// Reads the dialling-directory entry on row 16 and writes the dial lines;
// false when the entry was left empty.
bool AskDialEntry(Session& s) {
  Console& console = s.pc.console;
  console.Color(kLightRed);
  console.Locate(16, 1);
  s.answers.dialEntry = ReadField(s.pc, "  - Dial Telix Directory ##, (1-150)");
  console.Locate(16, 1);
  console.PrintLine(std::string(kDialPromptCover, ' '));
  if (s.answers.dialEntry.empty()) return false;

  // The entry is not checked against the range the prompt names.
  s.script.WriteLine(where::kTelixOptions, lines::Dial(s.answers.dialEntry));
  s.script.WriteLine(where::kTelixOptions, lines::OnlineJump());
  s.script.WriteLine(where::kTelixOptions, lines::Label("GO"));
  return true;
}

void AskStandAlone(Session& s) {
  for (;;) {
    Key key = AskKey(s.pc, 15, kLightCyan, "Create Stand-alone Script?    <y/n>: ", kStandAloneKeys,
                     PromptEnd::kStayOnLine);
    s.answers.standAloneScript = KeyText(key);
    if (key == '?') {
      ShowStandAloneHelp(s);
      continue;
    }
    // The script file keeps the header lines written so far; the main cycle closes it.
    if (key == kEscape) throw EndProgram{};
    ShowYesNo(s.pc, key, kYellow);
    if (FoldKey(key) == 'N') {
      s.pc.console.Color(kLightCyan);
      return;
    }
    if (AskDialEntry(s)) return;
  }
}

void AskCallLog(Session& s) {
  Key key = AskKey(s.pc, 17, kLightCyan, "Turn Log: ON, to Record Call? <y/n>: ", "YN",
                   PromptEnd::kStayOnLine);
  s.answers.logCall = KeyText(key);
  ShowYesNo(s.pc, key, kYellow);
  if (FoldKey(key) != 'Y') return;
  s.script.WriteLine(where::kTelixOptions, lines::CallLog());
  Console& console = s.pc.console;
  console.Locate(18, 1);
  console.Color(kLightBlue);
  console.Print("Logging Call too: ");
  console.Color(kYellow);
  console.PrintLine("ZELKCALL.LOG");
}

void AskAlarm(Session& s) {
  Key key = AskKey(s.pc, 19, kLightCyan, "Turn Alarm: ON at Connection? <y/n>: ", "YN",
                   PromptEnd::kStayOnLine);
  s.answers.alarmOnConnect = KeyText(key);
  ShowYesNo(s.pc, key, kYellow);
  if (FoldKey(key) == 'Y') s.script.WriteLine(where::kTelixOptions, lines::Alarm());
}

}  // namespace

void AskTelixOptions(Session& s) {
  Console& console = s.pc.console;
  console.Cls();
  console.NewLine();
  console.NewLine();
  // Left open: the multilingual question clears the whole screen next.
  OpenWindow(s.pc, s.windows, 1, 20, 5, 40, ColorAttr(kWhite, kBlue), BoxFrame::kSingle,
             Shadow::kLowerLeft, Animation::kExplode);
  CenterInWindow(s.pc, s.windows, 2, "TELIX PROGRAM OPTIONS");

  console.Locate(8, 1);
  console.Color(kLightGray);
  console.Print("                          <");
  console.Color(kLightRed);
  console.Print("?");
  console.Color(kLightGray);
  console.Print(">");
  console.Color(kYellow);
  console.PrintLine(" Standalone Script Help!");
  console.Color(kLightGreen);

  AskStandAlone(s);
  AskCallLog(s);
  AskAlarm(s);

  console.Locate(22, 1);
  console.Color(kWhite);
  console.PrintLine("Hit a key.");
  s.pc.ReadKey();
}

void ShowStandAloneHelp(Session& s) {
  // At column 1 the shadow falls to the right, where it stays on the screen.
  OpenWindow(s.pc, s.windows, 1, 1, 19, 76, ColorAttr(kWhite, kRed), BoxFrame::kSingle,
             Shadow::kLowerRight, Animation::kExplode);
  for (const HelpRow& row : kHelpRows) CenterInWindow(s.pc, s.windows, row.rowOffset, row.text);
  s.pc.ReadKey();
  RemoveWindow(s.pc, s.windows);
}

}  // namespace lw
