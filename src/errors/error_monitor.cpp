// The error monitor: a rising run of tones, the examining display in its
// window, then the report or, for an illegal file name, the notice.
#include "errors/error_monitor.h"

#include "errors/error_report.h"
#include "screen/window_text.h"

namespace lw {

void ErrorMonitor(Pc& pc, WindowStack& windows, const RuntimeError& error) {
  for (int hz = 100; hz <= 700; hz += 100) pc.Tone(hz, 2);
  const bool illegalName = error.code == code::kIllegalFileName;
  const int dots = illegalName ? 20 : 28;

  Console& console = pc.console;
  console.Cls();
  OpenWindow(pc, windows, 2, 20, 3, 40, ColorAttr(kWhite, kRed), BoxFrame::kDouble,
             Shadow::kLowerLeft, Animation::kExplode);
  CenterInWindow(pc, windows, 1, "ZELK Deluxe Error Monitor");

  console.Locate(7, 1);
  console.Color(kYellow);
  console.Print("                Examing Error");
  for (int i = 0; i < dots; ++i) {
    console.Print(".");
    pc.WaitTenths(1);
  }
  console.Color(kLightGreen);
  console.PrintLine(illegalName ? "Found & Fixed!" : "Unknown");

  pc.WaitSeconds(2);
  RemoveWindow(pc, windows);
  pc.WaitSeconds(2);

  if (illegalName) {
    IllegalFileNameNotice(pc);
  } else {
    ShowErrorReport(pc, error);
  }
}

}  // namespace lw
