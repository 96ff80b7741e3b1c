#pragma once

#include <string>
#include <string_view>

namespace lw::run {

// Bytes from the board or the script as text anyone's terminal shows as it
// stands: code page 437 characters as their Unicode (UTF-8), the controls a
// terminal would act on and whole escape sequences in a visible notation
// ("<ESC[13D>", "<BEL>"), and line ends as " / ". What the board shows may
// leave its colour codes (ESC[...m) out: they change no character shown.
enum class Colours { kNoted, kLeftOut };
std::string Visible(std::string_view bytes, Colours colours = Colours::kNoted);
// "4,990"
std::string Count(long number);

}  // namespace lw::run
