/*
 * Turns character codes into ASCII through two tables placed around the codes that stand for
 * themselves, and code points into UTF-8 bytes.
 */
#include "terminal/glyphs.h"

#include <string_view>

namespace lw {

namespace {

// Codes 0-31, then 127-255 (32-126 are themselves).
constexpr std::string_view kLow = " oo****.#o#oodd*><|!PS_|^v><L-^v";
constexpr std::string_view kHigh =
    "^"                                 // 127 the house
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"  // 128-159 letters and currencies
    "aiounNao?--//!<>"                  // 160-175
    ".:#|++++++|+++++"                  // 176-191 shades, lines
    "++++-++++++++=++"                  // 192-207
    "+++++++++++#####"                  // 208-223 lines, blocks
    "aBGpEsutOOOd8oen"                  // 224-239 Greek and maths
    "=+><()/~o..vn2# ";                 // 240-255

// The lookups check no bounds, so the lengths must match the ranges: 127 to 255 is 129 codes.
static_assert(kLow.size() == 32 && kHigh.size() == 129);

}  // namespace

char AsciiLookAlike(int code) {
  // Keeps a negative code inside the tables: -77 becomes 179, index 52 of the upper one, a '|'.
  code &= 0xFF;
  if (code < 32) return kLow[static_cast<unsigned>(code)];
  if (code < 127) return static_cast<char>(code);
  return kHigh[static_cast<unsigned>(code - 127)];
}

// The lead byte's high bits give the length; each later byte carries six bits. U+2502 becomes E2
// 94 82.
void AppendUtf8(std::string& out, char32_t codePoint) {
  auto put = [&out](unsigned bits) { out.push_back(static_cast<char>(bits)); };
  auto cp = static_cast<unsigned>(codePoint);
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

}  // namespace lw
