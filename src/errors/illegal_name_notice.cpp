// The notice for a script file name the file system will not take.
#include "errors/error_monitor.h"

namespace lw {

void IllegalFileNameNotice(Pc& pc) {
  Console& console = pc.console;
  console.Color(10);
  console.Cls();
  console.NewLine();
  console.NewLine();
  console.PrintLine("  (PreDefined Error Security)");

  console.Color(12);
  console.Locate(6, 1);
  console.Print("  Illegal Script FileName:  ");
  console.Color(14);
  console.Print("ZELK Automatically adds a .SCR Extension!");
  console.NewLine();
  console.NewLine();
  console.NewLine();

  console.Color(27);
  console.PrintLine("  Tap a Key.");
  pc.ReadKey();
}

}  // namespace lw
