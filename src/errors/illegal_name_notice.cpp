// The notice for a script file name the file system will not take.
#include "errors/error_monitor.h"

namespace lw {

void IllegalFileNameNotice(Pc& pc) {
  Console& console = pc.console;
  console.Color(kLightGreen);
  console.Cls();
  console.NewLine();
  console.NewLine();
  console.PrintLine("  (PreDefined Error Security)");

  console.Color(kLightRed);
  console.Locate(6, 1);
  console.Print("  Illegal Script FileName:  ");
  console.Color(kYellow);
  console.Print("ZELK Automatically adds a .SCR Extension!");
  console.NewLine();
  console.NewLine();
  console.NewLine();

  console.Color(Blinking(kLightCyan));
  console.PrintLine("  Tap a Key.");
  pc.ReadKey();
}

}  // namespace lw
