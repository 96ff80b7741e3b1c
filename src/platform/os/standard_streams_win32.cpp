#include "platform/os/standard_streams.h"

namespace lw {

// Windows has no SIGPIPE, and its C library fails writes to a handle that
// is not there, which the streams' error flags then show.
void KeepStandardStreamsForPrinting() {}

}  // namespace lw
