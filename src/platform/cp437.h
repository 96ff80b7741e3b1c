#pragma once

#include <array>

namespace lw {

// The PC's character set by the number the system gives its code pages.
inline constexpr unsigned kPcCodePage = 437;

// A code page has a character for every byte.
inline constexpr int kCodePageSize = 256;

// What each code page 437 byte looks like on the PC's text screen, as Unicode.
// Codes 1-31 and 127 are their glyphs; 0 shows blank.
const std::array<char32_t, kCodePageSize>& Cp437ToUnicode();

}  // namespace lw
