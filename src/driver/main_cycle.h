#pragma once

#include <string>

#include "platform/host.h"

namespace lw {

struct RunResult {
  int exitStatus = 0;
  // One line for standard error once the terminal is restored; empty when none.
  std::string message;
};

// The whole program on the given host: start-up, the title screen, the
// questionnaire with its restarts, and the end screens.
RunResult RunLogwright(Host& host);

}  // namespace lw
