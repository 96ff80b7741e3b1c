// The title screen: product and credit, the running clock on row 1, and the
// "Hit a Key." prompt wiped away once a key is waiting.
#include <chrono>
#include <string>

#include "driver/screens.h"
#include "platform/product.h"
#include "screen/window_text.h"

namespace lw {

namespace {

constexpr char kHorizontalLine = static_cast<char>(196);
constexpr int kBottomRuleLength = 6;

// "Hit a Key." is wiped one cell a tenth of a second, from column 45 leftwards
// over 13 cells: the prompt and the blanks on either side of it.
constexpr int kWipeRow = 15;
constexpr int kWipeFirstColumn = 45;
constexpr int kWipedCells = 13;
constexpr std::chrono::milliseconds kWipeStep{100};

std::string BottomLine() {
  std::string rule(kBottomRuleLength, kHorizontalLine);
  return "    " + rule + "  COMM PROGRAM: TELIX 2.12   BBS SUPPORT: PCBOARD 12.1  " + rule;
}

void DrawClockLine(Pc& pc) {
  Console& console = pc.console;
  DateTime now = pc.Now();
  console.Locate(1, 1);
  console.Color(kLightRed);
  console.Print("             Current System Time: ");
  console.Color(kYellow);
  console.Print(TimeText(now));
  console.Print("  ");
  console.Color(kLightRed);
  console.Print("Date: ");
  console.Color(kYellow);
  console.Print(DateText(now));
  console.NewLine();
}

}  // namespace

void ShowTitleScreen(Pc& pc, WindowStack& windows) {
  Console& console = pc.console;
  console.TextMode();

  // Ending the line on row 25 scrolls only the blank rows 1-24.
  console.Locate(25, 1);
  console.Color(kLightGreen);
  console.PrintLine(BottomLine());

  OpenWindow(pc, windows, 4, 10, 5, 60, ColorAttr(kYellow, kBlue), BoxFrame::kDouble,
             Shadow::kLowerLeft, Animation::kExplode);
  CenterInWindow(pc, windows, 2, "LOGWRIGHT (ZELV) VERSION 3.00");

  console.Color(kLightGray, kBlack);
  console.Locate(11, 1);
  console.Print("                             by: ");
  console.Color(kLightGreen);
  console.Print(product::kAuthorName);
  console.NewLine();

  console.Locate(kWipeRow, 34);
  console.Color(Blinking(kLightRed));
  console.PrintLine("Hit a Key.");

  // The PC redrew the clock flat out; here each drawing waits for the key
  // until the next second begins, which shows every new second at once and
  // leaves the processor alone in between. The wait is asked for before the
  // clock is read: a second that turns in between costs one more look, never
  // a late second.
  if (!pc.KeyWaiting()) {
    std::chrono::milliseconds untilNextSecond;
    do {
      untilNextSecond = pc.UntilNextSecond();
      DrawClockLine(pc);
    } while (!pc.WaitForKey(untilNextSecond));
  }

  // The prompt goes from right to left; the waiting key stays queued.
  for (int i = 0; i < kWipedCells; ++i) {
    console.Locate(kWipeRow, kWipeFirstColumn - i);
    console.Print(" ");
    console.NewLine();
    pc.Wait(kWipeStep);
  }
}

}  // namespace lw
