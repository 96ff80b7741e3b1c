#pragma once

#include <string_view>

// The colour codes a board sends (ESC [ ... m) by name. Each starts from the
// plain rendition (0), so a colour never inherits a blink or a background
// from what came before: every colour here stands on black. `kBright...` is
// the bright form (1) of an ANSI colour, the PC's light colours and white.
namespace lw::ansi::sgr {

inline constexpr std::string_view kPlain = "\x1b[0m";  // light grey on black
inline constexpr std::string_view kBrightBlue = "\x1b[0;1;34m";
inline constexpr std::string_view kBrightGreen = "\x1b[0;1;32m";
inline constexpr std::string_view kBrightCyan = "\x1b[0;1;36m";
inline constexpr std::string_view kBrightYellow = "\x1b[0;1;33m";
inline constexpr std::string_view kBrightWhite = "\x1b[0;1;37m";

}  // namespace lw::ansi::sgr
