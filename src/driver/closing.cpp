// The closing screens: "Quitting..." and the product information in a
// cascade of windows, taken down again one by one. Keys are not read.
#include "driver/screens.h"
#include "platform/product.h"
#include "screen/window_text.h"

namespace lw {

void ShowClosingScreens(Session& s) {
  Pc& pc = s.pc;
  WindowStack& w = s.windows;
  pc.console.TextMode();

  OpenWindow(pc, w, 5, 20, 5, 40, ColorAttr(kYellow, kBlue), BoxFrame::kSingle, Shadow::kLowerLeft,
             Animation::kExplode);
  OpenWindow(pc, w, 8, 10, 5, 40, ColorAttr(kWhite, kMagenta), BoxFrame::kSingle,
             Shadow::kLowerLeft, Animation::kExplode);
  OpenWindow(pc, w, 11, 35, 5, 40, ColorAttr(kYellow, kRed), BoxFrame::kSingle, Shadow::kLowerLeft,
             Animation::kExplode);
  OpenWindow(pc, w, 21, 15, 3, 40, ColorAttr(kBlue, kGreen), BoxFrame::kDouble, Shadow::kLowerLeft,
             Animation::kExplode);
  CenterInWindow(pc, w, 1, "Quitting...");
  pc.WaitSeconds(4);

  OpenWindow(pc, w, 14, 25, 5, 40, ColorAttr(kBlue, kCyan), BoxFrame::kSingle, Shadow::kLowerLeft,
             Animation::kExplode);
  CenterInWindow(pc, w, 1, "Logwright");
  CenterInWindow(pc, w, 2, "Version 3.0");
  CenterInWindow(pc, w, 3, product::kAuthorCredit);
  pc.WaitSeconds(4);

  RemoveWindow(pc, w);
  pc.WaitSeconds(1);
  RemoveWindow(pc, w);

  CenterInWindow(pc, w, 1, "ZELV: 24 Hour Data Support Line");
  CenterInWindow(pc, w, 2, "Kelvane");
  CenterInWindow(pc, w, 3, product::kSupportPhone);
  pc.WaitSeconds(4);
  RemoveWindow(pc, w);

  CenterInWindow(pc, w, 1, product::kAuthorName);
  CenterInWindow(pc, w, 2, product::kStreetAddress);
  CenterInWindow(pc, w, 3, product::kCityLine);
  pc.WaitSeconds(3);
  RemoveWindow(pc, w);

  CenterInWindow(pc, w, 2, " Ver 3.0, Release: Jan 22, 1988");
  pc.WaitSeconds(3);
  RemoveWindow(pc, w);
}

}  // namespace lw
