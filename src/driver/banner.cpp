// The opening banner: the ZELV logo cycling through the colours, the rule and
// the two notice lines below it.
#include <array>
#include <chrono>
#include <string>
#include <string_view>

#include "driver/screens.h"
#include "platform/product.h"

namespace lw {

namespace {

// The logo as drawn: '#' is the medium shade (177), ':' the light shade (176)
// that throws each stroke's shadow to its right. The letters hang under a
// roof that starts at column 14, beside a post at column 21.
constexpr std::array<std::string_view, 9> kLogo = {
    "             ################################################:",
    "                    ##: ########: ######: ##:     ##:     ##:",
    "                    ##:       ##: ##:     ##:     ##:     ##:",
    "                    ##:     ##:   ##:     ##:     ##:     ##:",
    "                    ##:     ##:   ####:   ##:       ##: ##:",
    "                    ##:   ##:     ##:     ##:       ##: ##:",
    "                    ##:   ##:     ##:     ##:       ##: ##:",
    "                    ##: ##:       ##:     ##:         ##:",
    "                    ##: ########: ######: ######:     ##:",
};

// Each colour of the logo stays up half a second; the last is held longer.
constexpr std::chrono::milliseconds kEachColourShown{500};
constexpr std::chrono::seconds kLastColourHeld{3};

// The rule: a run of double lines under the logo, indented.
constexpr int kRuleIndent = 18;
constexpr int kRuleLength = 45;
constexpr int kSupportIndent = 22;

constexpr char kMediumShade = static_cast<char>(177);
constexpr char kLightShade = static_cast<char>(176);
constexpr char kDoubleLine = static_cast<char>(205);

constexpr std::string_view kNotice =
    "                  Log-on Scripts for Telix 2.12 and PCBoard 12.1 Boards";

std::string LogoRow(std::string_view picture) {
  std::string row(picture);
  for (char& c : row) {
    if (c == '#') c = kMediumShade;
    if (c == ':') c = kLightShade;
  }
  return row;
}

std::string Rule() {
  return std::string(kRuleIndent, ' ') + std::string(kRuleLength, kDoubleLine);
}

std::string SupportLine() {
  return std::string(kSupportIndent, ' ') + "ZELV Support Board: " + product::kSupportPhone;
}

}  // namespace

void ShowBanner(Pc& pc) {
  Console& console = pc.console;
  for (int color = kBlue; color <= kYellow; ++color) {
    console.Color(color);
    console.Locate(6, 1);
    for (std::string_view picture : kLogo) console.PrintLine(LogoRow(picture));
    console.NewLine();
    console.NewLine();
    console.Color(kLightRed);
    console.PrintLine(Rule());
    console.Color(kLightCyan);
    console.PrintLine(kNotice);
    console.Color(kLightGreen);
    console.NewLine();
    console.PrintLine(SupportLine());
    pc.Wait(kEachColourShown);
  }
  pc.Wait(kLastColourHeld);
}

}  // namespace lw
