#include <signal.h>
#include <sys/resource.h>

#include <csignal>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "platform/os/process.h"

namespace lw {

void KeepMemoryPrivate() {
  // The hard limit too, so that nothing later in the process can raise it.
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
#ifdef __linux__
  // Not dumpable: no core even where a collector (systemd-coredump) ignores
  // the limit, and no reading of the memory by the user's other processes.
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

// Device errors come back as error numbers here already.
void ReportDeviceErrorsAsCodes() {}

void FailWritesPastTheFileSizeLimit() {
  struct sigaction now {};
  if (sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) {
    std::signal(SIGXFSZ, SIG_IGN);
  }
}

}  // namespace lw
