// The script's name, typed inside a framed box, and the header lines that
// every script starts with.
#include <string>

#include "platform/line_editor.h"
#include "platform/product.h"
#include "script/lines.h"
#include "script/questionnaire.h"

namespace lw {

namespace {

// The box is drawn with ordinary console output, not as a window: the title
// window of the title screen stays beneath it on the stack.
constexpr char kHelpLine[] =
    "     SCRIPT FILENAME: PATH (Optional), NO EXTENSION, 8 CHARACTERS (Max)";
constexpr char kTitle[] = " SCRIPT FILENAME";
constexpr char kDoubleLine = '\xCD';
// The box: a top edge of double lines broken by the title, three rows of
// single-line sides round 70 blanks, a double-line bottom.
constexpr int kTopEdgeBeforeTitle = 3;
constexpr int kTopEdgeAfterTitle = 48;
constexpr int kInsideWidth = 70;
constexpr int kInsideRows = 3;

// The header's own texts; the makers' names and number come from the product.
constexpr char kCreatedBy[] = "Telix Script File Created by: ZELV 3.00 - by ";
constexpr char kSupportBoard[] = "(Kelvane ZELV Support Board,  ";
constexpr char kBanner[] = " *** ZELK SCRIPT VERSION 3.00 - SUPPORT ";

std::string Frame(const char* start, int count, char fill, const char* end) {
  return start + std::string(static_cast<size_t>(count), fill) + end;
}

}  // namespace

void DrawFileNameBox(Session& s) {
  Console& console = s.pc.console;
  console.Locate(23, 1);
  console.Color(kLightMagenta);
  console.PrintLine(kHelpLine);

  console.Color(kLightBlue);
  console.Locate(17, 1);
  console.Print(Frame("  \xD5", kTopEdgeBeforeTitle, kDoubleLine, "\xB5"));
  console.Color(kYellow);
  console.Print(kTitle);
  console.Color(kLightBlue);
  console.PrintLine(Frame(" \xC6", kTopEdgeAfterTitle, kDoubleLine, "\xB8"));

  for (int side = 0; side < kInsideRows; ++side) {
    console.PrintLine(Frame("  \xB3", kInsideWidth, ' ', "\xB3"));
  }
  console.PrintLine(Frame("  \xD4", kInsideWidth, kDoubleLine, "\xBE"));
}

void AskScriptFileName(Session& s) {
  s.pc.console.Locate(19, 7);
  s.pc.console.Color(kLightGray);
  s.answers.scriptFileName = ReadField(s.pc, "SCRIPT FILENAME");
  if (s.answers.scriptFileName.empty()) QuitOrResume(s);

  // The name goes to the file system as typed: no folding, no check of its form.
  s.script.Create(s.pc.Files(), s.answers.scriptFileName + ".SCR");
  s.script.WriteLine(where::kHeader, lines::Note(kCreatedBy + std::string(product::kAuthorCredit)));
  s.script.WriteLine(where::kHeader,
                     lines::Note(kSupportBoard + std::string(product::kSupportPhone) + ")"));
  s.script.WriteLine(where::kHeader, lines::Spacer());
  s.script.WriteLine(where::kHeader, lines::Timeout());

  AskTelixOptions(s);

  s.script.WriteLine(where::kHeaderMessage, lines::Clear());
  s.script.WriteLine(where::kHeaderMessage,
                     lines::BannerMessage(kBanner + std::string(product::kSupportPhone) + " *** "));

  AskMultilingual(s);
}

}  // namespace lw
