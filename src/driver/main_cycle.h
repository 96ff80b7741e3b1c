#pragma once

#include <string>

#include "platform/host.h"
#include "screen/windows.h"

namespace lw {

struct RunResult {
  int exitStatus = 0;
  // One line for standard error once the terminal is restored; empty when none.
  std::string message;
};

// The whole program on the given host: start-up, the title screen, the
// questionnaire with its restarts, and the end screens.
RunResult RunLogwright(Host& host);
// The same on a window stack the caller owns, so that a harness can look at
// the stack after the run, however the run ended.
RunResult RunLogwright(Host& host, WindowStack& windows);

}  // namespace lw
