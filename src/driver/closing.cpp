// The closing screens: "Quitting..." and the product information in a
// cascade of windows, taken down again one by one. Keys are not read.
#include <chrono>

#include "driver/screens.h"
#include "platform/product.h"
#include "screen/window_text.h"

namespace lw {

namespace {

// How long the cards of the cascade stay up, and the pause between the two
// that come off together.
constexpr std::chrono::seconds kLongCard{4};
constexpr std::chrono::seconds kShortCard{3};
constexpr std::chrono::seconds kPause{1};

}  // namespace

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
  pc.Wait(kLongCard);

  OpenWindow(pc, w, 14, 25, 5, 40, ColorAttr(kBlue, kCyan), BoxFrame::kSingle, Shadow::kLowerLeft,
             Animation::kExplode);
  CenterInWindow(pc, w, 1, "Logwright");
  CenterInWindow(pc, w, 2, "Version 3.0");
  CenterInWindow(pc, w, 3, product::kAuthorCredit);
  pc.Wait(kLongCard);

  RemoveWindow(pc, w);
  pc.Wait(kPause);
  RemoveWindow(pc, w);

  CenterInWindow(pc, w, 1, "ZELV: 24 Hour Data Support Line");
  CenterInWindow(pc, w, 2, "Kelvane");
  CenterInWindow(pc, w, 3, product::kSupportPhone);
  pc.Wait(kLongCard);
  RemoveWindow(pc, w);

  CenterInWindow(pc, w, 1, product::kAuthorName);
  CenterInWindow(pc, w, 2, product::kStreetAddress);
  CenterInWindow(pc, w, 3, product::kCityLine);
  pc.Wait(kShortCard);
  RemoveWindow(pc, w);

  CenterInWindow(pc, w, 2, " Ver 3.0, Release: Jan 22, 1988");
  pc.Wait(kShortCard);
  RemoveWindow(pc, w);
}

}  // namespace lw
