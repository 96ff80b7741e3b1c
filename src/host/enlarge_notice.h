#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lw {

// The notice a display too small for the screen shows instead of it, asking
// for 80 x 25 and giving the size it has now, fitted to that display: the
// words wrapped so that no line is wider than `cols`, and the size it has
// now always on a line of its own or with its neighbours, never split. At
// most `rows` lines; where the whole text cannot fit (20 x 5 and up always
// can) a shorter one stands in, cut to the room there is. `display` names
// it: "terminal", "console window".
std::vector<std::string> EnlargeNotice(std::string_view display, int cols, int rows);

}  // namespace lw
