#include "platform/os/process.h"

namespace lw {

// Windows has no core files: a crash leaves a dump only where the user has
// asked Windows Error Reporting for one, and that choice is the user's.
void KeepMemoryPrivate() {}

}  // namespace lw
