#pragma once

#include <string>

namespace lw {

// A printable ASCII character that looks like a code page 437 character, for
// terminals that cannot show Unicode: lines as - = | and +, shades and blocks
// as . : #, the triangles as < >, accented letters as their plain letter.
// Codes 0, 32 and 255 are blanks; every other code has a visible stand-in.
char AsciiLookAlike(int code);

// Appends the UTF-8 form of a Unicode code point.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace lw
