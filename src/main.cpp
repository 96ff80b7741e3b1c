// Logwright on a real terminal: the terminal backend wired into the main cycle.
#include <cstdio>
#include <exception>
#include <optional>

#include "driver/main_cycle.h"
#ifdef _WIN32
#include "win32/console_host.h"
using InteractiveHost = lw::Win32ConsoleHost;
#else
#include "terminal/terminal_host.h"
using InteractiveHost = lw::TerminalHost;
#endif

int main() {
  std::optional<InteractiveHost> host;
  try {
    host.emplace();
  } catch (const std::exception& refusal) {
    std::fprintf(stderr, "%s\n", refusal.what());
    return 1;
  }

  lw::RunResult result;
  try {
    result = lw::RunLogwright(*host);
  } catch (const std::exception& failure) {
    host->Close(true);
    std::fprintf(stderr, "logwright: %s\n", failure.what());
    return 1;
  } catch (...) {
    host->Close(true);
    std::fprintf(stderr, "logwright: stopped by an unexpected failure\n");
    return 1;
  }
  host->Close(true);
  if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
  return result.exitStatus;
}
