// Temporary: replaced by the window toolkit.
#include <stdexcept>

#include "screen/primitives.h"
#include "screen/window_text.h"
#include "screen/windows.h"

namespace lw {
// Each body throws before it touches its arguments, so the page, the access count and the window
// stack stay as they were. The signatures match those in primitives.cpp, window_text.cpp and
// windows.cpp, so one program links either these or those: two definitions of the same function
// break the build.
void QPRINT(Video&, int, int, std::string_view, int) { throw std::logic_error("not built"); }
void QPRINTC(Video&, int, int, int, std::string_view, int) { throw std::logic_error("not built"); }
void QFILL(Video&, int, int, int, int, int, int) { throw std::logic_error("not built"); }
void QATTR(Video&, int, int, int, int, int) { throw std::logic_error("not built"); }
void QSAVE(Video&, int, int, int, int, std::span<uint16_t>) { throw std::logic_error("not built"); }
void QREST(Video&, int, int, int, int, std::span<const uint16_t>) { throw std::logic_error("not built"); }
// The exception climbs through the caller: ShowClosingWindow, for one, has already cleared the
// screen when it gets here, and never reaches CenterInWindow.
void OpenWindow(Pc&, WindowStack&, int, int, int, int, int, int, int, int) { throw std::logic_error("not built"); }
void RemoveWindow(Pc&, WindowStack&) { throw std::logic_error("not built"); }
void DrawBox(Video&, int, int, int, int, int, int) { throw std::logic_error("not built"); }
void CenterInWindow(Pc&, const WindowStack&, int, std::string_view) { throw std::logic_error("not built"); }
void WindowTitle(Pc&, const WindowStack&, int, std::string_view) { throw std::logic_error("not built"); }
void PrintInWindow(Pc&, const WindowStack&, int, int, std::string_view) { throw std::logic_error("not built"); }
void ClearWindow(Pc&, const WindowStack&) { throw std::logic_error("not built"); }
}  // namespace lw
