// The error report: what went wrong on the screen, and the same in
// "ZELK30.ERR" for the user to send in.
#include "errors/error_report.h"

#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/product.h"

namespace lw {

namespace {

constexpr const char* kReportFileName = "ZELK30.ERR";

// Only the last report is kept: the file is replaced every time.
void WriteReportFile(Pc& pc, const RuntimeError& error) {
  // The clock is read once, so the date and the time in the report belong to the same moment, even
  // around midnight.
  DateTime now = pc.Now();
  const std::string supportLine =
      std::string("        Upload this file to the Kelvane ZELV Support Board, ") +
      product::kSupportPhone;
  // Each element becomes one line of the file, in this order. The pieces joined with + around the
  // error code make a single element, so the report has eleven lines; the loop below follows the
  // array when one is added or removed.
  const std::string lines[] = {
      " ",
      "                          ZELK 3.0 (Error Report)",
      " ",
      " ",
      "            Error: " + NumberText(error.code) + " at Line: " + NumberText(error.location) +
          " on: " + DateText(now) + " at: " + TimeText(now),
      " ",
      " ",
      supportLine,
      " ",
      "                  Thank you for helping us make ZELV better!",
      " ",
  };
  std::unique_ptr<OutFile> file = pc.Files().CreateWhole(kReportFileName);
  for (const std::string& line : lines) file->WriteLine(line);
  file->Close();
}

}  // namespace

// Paints from the top down. A colour holds until the next Color call, so each one is set just
// before the text it is meant for.
void ShowErrorReport(Pc& pc, const RuntimeError& error) {
  Console& console = pc.console;
  console.Color(kLightRed);
  console.Cls();
  console.NewLine();
  console.NewLine();
  console.NewLine();

  console.Print(" Error: ");
  console.Color(kYellow);
  console.Print(NumberText(error.code) + " ");
  console.Color(kLightRed);
  console.Print("at line: ");
  console.Color(kYellow);
  console.Print(NumberText(error.location) + " ");
  console.NewLine();
  console.Color(kLightBlue);
  console.NewLine();

  console.Print(" Upload: ");
  console.Color(kLightCyan);
  console.Print("ZELK30.ERR ");
  console.Color(kLightRed);
  console.Print("to Kelvane!");
  console.NewLine();
  console.PrintLine("");

  console.Color(kLightGray);
  console.PrintLine("     If you feel this \"Error\" is a actual Bug, then Upload");
  console.Print("     ZELK30.ERR to the Kelvane ZELV Support Board at ");
  console.Print(product::kSupportPhone);
  console.NewLine();
  console.NewLine();
  console.NewLine();

  // Written once the explanation is on the screen and before the prompt. If writing throws, the
  // prompt and the wait for a key are skipped, and the exception goes on to the caller.
  WriteReportFile(pc, error);

  console.NewLine();
  console.Color(kLightGreen);
  console.PrintLine("Hit a Key!");
  // The key only holds the report on the screen; which one it was is not kept.
  pc.ReadKey();
}

}  // namespace lw
