#pragma once

#include <array>

namespace lw {

// The PC's character set by the number the system gives its code pages.
inline constexpr unsigned kPcCodePage = 437;

// What each code page 437 byte looks like on the PC's text screen, as Unicode.
// Codes 1-31 and 127 are their glyphs; 0 shows blank.
const std::array<char32_t, 256>& Cp437ToUnicode();

}  // namespace lw
