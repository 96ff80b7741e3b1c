// Logwright on a real terminal: the terminal backend wired into the main
// cycle; or, with --dry-run, a script played against a modelled board, which
// needs no terminal at all.
#include <getopt.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "driver/main_cycle.h"
#include "dryrun/dry_run.h"
#include "platform/process.h"
#ifdef _WIN32
#include "win32/console_host.h"
using InteractiveHost = lw::Win32ConsoleHost;
#else
#include "terminal/terminal_host.h"
using InteractiveHost = lw::TerminalHost;
#endif

namespace {

constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "Usage: logwright\n"
    "       logwright --dry-run FILE.SCR [--board TRAIT=VALUE,...] [--all-boards]\n"
    "                 [--show-password]\n"
    "       logwright --help | --version\n"
    "\n"
    "With no arguments, asks the questions of a log-on script on the full screen\n"
    "and writes the script.\n"
    "\n"
    "  --dry-run FILE.SCR    play the script against a modelled board and print the\n"
    "                        call as a transcript and a verdict\n"
    "  --board TRAIT=VALUE   set up the board otherwise than the script describes it:\n"
    "                        languages=0-9, logon-pause=yes|no, mail-pause=yes|no,\n"
    "                        download-prompt=after|before|none, logoff-warning=yes|no,\n"
    "                        dir-first=yes|no, new-files=0-999\n"
    "  --all-boards          play the script on every set-up and print a table\n"
    "  --show-password       show the password in the transcript\n"
    "  --help                show this help\n"
    "  --version             show the version\n";

int Interactive() {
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

int UsageError() {
  std::fputs(kUsage, stderr);
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  lw::KeepMemoryPrivate();
  enum Option { kHelp = 'h', kVersion = 'V', kDryRun = 256, kBoard, kAllBoards, kShowPassword };
  static const option kOptions[] = {
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {"dry-run", required_argument, nullptr, kDryRun},
      {"board", required_argument, nullptr, kBoard},
      {"all-boards", no_argument, nullptr, kAllBoards},
      {"show-password", no_argument, nullptr, kShowPassword},
      {nullptr, 0, nullptr, 0},
  };
  lw::dryrun::DryRunOptions dryRunOptions;
  bool dryRun = false;
  bool dryRunOptionSeen = false;
  for (int option; (option = getopt_long(argc, argv, "", kOptions, nullptr)) != -1;) {
    switch (option) {
      case kHelp:
        std::fputs(kUsage, stdout);
        return 0;
      case kVersion:
        std::puts("logwright 3.00");
        return 0;
      case kDryRun:
        dryRunOptions.file = optarg;
        dryRun = true;
        break;
      case kBoard:
        dryRunOptions.boards.emplace_back(optarg);
        dryRunOptionSeen = true;
        break;
      case kAllBoards:
        dryRunOptions.allBoards = true;
        dryRunOptionSeen = true;
        break;
      case kShowPassword:
        dryRunOptions.showPassword = true;
        dryRunOptionSeen = true;
        break;
      default:
        return UsageError();
    }
  }
  if (optind < argc) {
    std::fprintf(stderr, "logwright: unexpected argument '%s'\n", argv[optind]);
    return UsageError();
  }
  if (!dryRun) {
    if (dryRunOptionSeen) {
      std::fputs("logwright: --board, --all-boards and --show-password go with --dry-run\n",
                 stderr);
      return UsageError();
    }
    return Interactive();
  }
  return lw::dryrun::RunDryRun(dryRunOptions, std::cout, std::cerr);
}
