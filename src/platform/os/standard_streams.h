#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace lw {

// For the modes that only print (the dry run, the help, the version): a
// reader that went away is a failed write to report, not a signal that ends
// the program; and a standard descriptor that was closed stays one that
// cannot be written, instead of being taken by the next file opened.
void KeepStandardStreamsForPrinting();

// Standard output and standard error as those modes print to them. Each
// keeps the cause of its first failed write: a long report fails in the
// middle, and the cause is gone by the time the last line is out.
std::ostream& PrintedOutput();
std::ostream& PrintedErrors();

// Everything printed through them has reached its stream; or which stream
// failed and why: "cannot write to standard output: No space left on
// device".
std::optional<std::string> StandardStreamsFault();

}  // namespace lw
