#pragma once

#include <string>
#include <string_view>

#include "platform/pc.h"

namespace lw {

inline constexpr size_t kMaxLineLength = 255;

enum class Echo { kPlain, kAsterisks };

// Prints the prompt, a question mark and a blank at the cursor, reads a line
// (printable characters 32-126, at most 255; Backspace or Left Arrow deletes
// the last, Escape all, Enter ends it and ends the screen line) and returns
// the whole line as typed.
std::string ReadLine(Pc& pc, std::string_view prompt, Echo echo = Echo::kPlain);

// Cuts a typed line to its first field: leading blanks and tabs skipped; a
// field opening with a double quote runs to the next one (neither kept; the
// rest of the line when there is none); any other field runs to the first
// comma or the end of the line, blanks before it included.
std::string CutField(std::string_view line);

// ReadLine, then CutField: what every text prompt of the program does.
inline std::string ReadField(Pc& pc, std::string_view prompt, Echo echo = Echo::kPlain) {
  return CutField(ReadLine(pc, prompt, echo));
}

}  // namespace lw
