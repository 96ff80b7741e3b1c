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
#ifdef LOGWRIGHT_LIVE_CALL
#include "call/live_call.h"
#include "call/practice_board.h"
#endif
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
    "       logwright --call HOST[:PORT] FILE.SCR [--downloads DIR] [--show-password]\n"
    "       logwright --serve-board [HOST:]PORT [--board TRAIT=VALUE,...]\n"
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
    "  --call HOST[:PORT]    play the script on a real board over telnet (port 23\n"
    "                        unless given) and print the call as the dry run does\n"
    "  --downloads DIR       where the call's downloads go (the current directory)\n"
    "  --serve-board [HOST:]PORT  serve the modelled board over telnet, on\n"
    "                        127.0.0.1 unless a host is given, until interrupted\n"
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

// --call and --serve-board, each a mode of its own.
int LiveMode(const char* callAddress, const char* serveAddress, const char* downloads, bool dryRun,
             const lw::dryrun::DryRunOptions& options, int argc, char** argv) {
  if ((callAddress != nullptr) + (serveAddress != nullptr) + dryRun > 1) {
    std::fputs("logwright: --dry-run, --call and --serve-board are modes of their own\n", stderr);
    return UsageError();
  }
  const int operands = argc - optind;
  if (callAddress != nullptr && operands != 1) {
    std::fputs("logwright: --call HOST[:PORT] takes one script file\n", stderr);
    return UsageError();
  }
  if (serveAddress != nullptr && operands != 0) {
    std::fprintf(stderr, "logwright: unexpected argument '%s'\n", argv[optind]);
    return UsageError();
  }
  if (callAddress != nullptr && (!options.boards.empty() || options.allBoards)) {
    std::fputs("logwright: --board and --all-boards go with --dry-run or --serve-board\n", stderr);
    return UsageError();
  }
  if (serveAddress != nullptr && (options.allBoards || options.showPassword || downloads)) {
    std::fputs("logwright: --serve-board takes only --board\n", stderr);
    return UsageError();
  }
#ifdef LOGWRIGHT_LIVE_CALL
  if (callAddress != nullptr) {
    lw::call::CallOptions call;
    call.address = callAddress;
    call.file = argv[optind];
    if (downloads != nullptr) call.downloads = downloads;
    call.showPassword = options.showPassword;
    return lw::call::RunCall(call, std::cout, std::cerr);
  }
  lw::call::ServeOptions serve;
  serve.address = serveAddress;
  serve.boards = options.boards;
  return lw::call::ServeBoard(serve, std::cout, std::cerr);
#else
  std::fprintf(stderr, "logwright: %s is not in this build yet\n",
               callAddress != nullptr ? "--call" : "--serve-board");
  return kUsageError;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  enum Option {
    kHelp = 'h',
    kVersion = 'V',
    kDryRun = 256,
    kBoard,
    kAllBoards,
    kShowPassword,
    kCall,
    kDownloads,
    kServeBoard
  };
  static const option kOptions[] = {
      {"help", no_argument, nullptr, kHelp},
      {"version", no_argument, nullptr, kVersion},
      {"dry-run", required_argument, nullptr, kDryRun},
      {"board", required_argument, nullptr, kBoard},
      {"all-boards", no_argument, nullptr, kAllBoards},
      {"show-password", no_argument, nullptr, kShowPassword},
      {"call", required_argument, nullptr, kCall},
      {"downloads", required_argument, nullptr, kDownloads},
      {"serve-board", required_argument, nullptr, kServeBoard},
      {nullptr, 0, nullptr, 0},
  };
  lw::dryrun::DryRunOptions dryRunOptions;
  bool dryRun = false;
  bool dryRunOptionSeen = false;
  const char* callAddress = nullptr;
  const char* downloads = nullptr;
  const char* serveAddress = nullptr;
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
      case kCall:
        callAddress = optarg;
        break;
      case kDownloads:
        downloads = optarg;
        break;
      case kServeBoard:
        serveAddress = optarg;
        break;
      default:
        return UsageError();
    }
  }
  if (callAddress != nullptr || serveAddress != nullptr) {
    return LiveMode(callAddress, serveAddress, downloads, dryRun, dryRunOptions, argc, argv);
  }
  if (downloads != nullptr) {
    std::fputs("logwright: --downloads goes with --call\n", stderr);
    return UsageError();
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
