// The error monitor: a rising run of tones, the examining display in its
// window, then the report or, for an illegal file name, the notice.
#include "errors/error_monitor.h"

#include <chrono>

#include "errors/error_report.h"
#include "screen/window_text.h"

namespace lw {

namespace {

// The alarm: a tone every 100 Hz from 100 to 700, two timer ticks each.
constexpr int kFirstToneHz = 100;
constexpr int kLastToneHz = 700;
constexpr int kToneStepHz = 100;
constexpr int kToneTicks = 2;

// "Examing Error" runs on in dots, one a tenth of a second: fewer when the
// error is one the monitor "fixes".
constexpr int kDotsWhenFixed = 20;
constexpr int kDotsWhenUnknown = 28;
constexpr std::chrono::milliseconds kEachDot{100};
// The verdict stays up, then the window goes and the screen rests.
constexpr std::chrono::seconds kVerdictShown{2};
constexpr std::chrono::seconds kRestAfterWindow{2};

}  // namespace

void ErrorMonitor(Pc& pc, WindowStack& windows, const RuntimeError& error) {
  for (int hz = kFirstToneHz; hz <= kLastToneHz; hz += kToneStepHz) pc.Tone(hz, kToneTicks);
  const bool illegalName = error.code == code::kIllegalFileName;
  const int dots = illegalName ? kDotsWhenFixed : kDotsWhenUnknown;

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
    pc.Wait(kEachDot);
  }
  console.Color(kLightGreen);
  console.PrintLine(illegalName ? "Found & Fixed!" : "Unknown");

  pc.Wait(kVerdictShown);
  RemoveWindow(pc, windows);
  pc.Wait(kRestAfterWindow);

  if (illegalName) {
    IllegalFileNameNotice(pc);
  } else {
    ShowErrorReport(pc, error);
  }
}

}  // namespace lw
