// Temporary: replaced by the banner, title, summary and closing screens.
#include <stdexcept>

#include "driver/screens.h"

namespace lw {
void ShowBanner(Pc&) {}
void ShowTitleScreen(Pc&, WindowStack&) {}
void ShowScriptStats(Session&) { throw std::logic_error("not built"); }
void ShowClosingScreens(Session&) { throw std::logic_error("not built"); }
}  // namespace lw
