#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/os/standard_streams.h"

namespace lw {

void KeepStandardStreamsForPrinting() {
  std::signal(SIGPIPE, SIG_IGN);
  // The lowest free descriptor is the one a new file takes: a closed one of
  // the three gets /dev/null opened the other way round, so that a write to
  // standard output still fails as on a closed descriptor.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    if (held != fd && held >= 0) close(held);
  }
}

}  // namespace lw
