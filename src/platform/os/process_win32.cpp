#include "platform/os/process.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace lw {

// Windows has no core files: a crash leaves a dump only where the user has
// asked Windows Error Reporting for one, and that choice is the user's.
void KeepMemoryPrivate() {}

void ReportDeviceErrorsAsCodes() {
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS);
}

// Windows has no file-size signal.
void FailWritesPastTheFileSizeLimit() {}

}  // namespace lw
