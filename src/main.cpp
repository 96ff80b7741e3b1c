// Logwright on a real terminal: the terminal backend wired into the main
// cycle; or, with --dry-run, a script played against a modelled board, which
// needs no terminal at all.
#include <cstdio>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "driver/main_cycle.h"
#include "dryrun/dry_run.h"
#ifdef LOGWRIGHT_LIVE_CALL
#include "call/live_call.h"
#include "call/practice_board.h"
#include "online/screen_call_posix.h"
#endif
#include "platform/errors.h"
#include "platform/os/process.h"
#include "platform/os/standard_streams.h"
#ifdef _WIN32
#include "win32/console_host.h"
using InteractiveHost = lw::Win32ConsoleHost;
#else
#include "terminal/terminal_host.h"
using InteractiveHost = lw::TerminalHost;
#endif

namespace {

#ifdef LOGWRIGHT_LIVE_CALL
constexpr bool kLiveModes = true;
#else
constexpr bool kLiveModes = false;
#endif

// Every message begins with the program's name, also one that a host's
// refusal or the main cycle's report words without it.
void Say(const std::string& message) {
  constexpr std::string_view kName = "logwright: ";
  const bool named = std::string_view(message).starts_with(kName);
  std::fprintf(stderr, "%s%s\n", named ? "" : "logwright: ", message.c_str());
}

int Interactive() {
  std::optional<InteractiveHost> host;
  try {
    host.emplace();
  } catch (const std::exception& refusal) {
    Say(refusal.what());
    return lw::kFailedStatus;
  }

  lw::RunResult result;
  try {
    result = lw::RunLogwright(*host);
  } catch (const std::exception& failure) {
    host->Close(lw::LastScreen::kKeep);
    Say(failure.what());
    return lw::kFailedStatus;
  } catch (...) {
    host->Close(lw::LastScreen::kKeep);
    Say("stopped by an unexpected failure");
    return lw::kFailedStatus;
  }
  host->Close(lw::LastScreen::kKeep);
  if (!result.message.empty()) Say(result.message);
  return result.exitStatus;
}

// A mode that only prints ends with all of it printed, or with status 2
// and one line saying which stream failed.
int Printed(int status) {
  if (std::optional<std::string> fault = lw::StandardStreamsFault()) {
    Say(*fault);
    return lw::cli::kUsageStatus;
  }
  return status;
}

#ifdef LOGWRIGHT_LIVE_CALL
// A call on the terminal's screen: checked first, then the terminal taken
// (a small one asked to grow before anything is dialled), and the verdict
// printed once the terminal is the shell's again.
int OnScreen(const lw::cli::Invocation& invocation) {
  lw::online::ScreenCallOptions options;
  options.address = invocation.live.address;
  options.file = invocation.live.file;
  options.downloads = invocation.live.downloads;
  options.transcript = invocation.live.transcript;
  options.showPassword = invocation.dryRun.showPassword;
  options.quiet = invocation.dryRun.quiet;
  std::optional<lw::online::ScreenCall> call =
      lw::online::ScreenCall::Prepare(options, lw::PrintedErrors());
  if (!call) return lw::cli::kUsageStatus;
  std::optional<InteractiveHost> host;
  try {
    host.emplace();
  } catch (const std::exception& refusal) {
    Say(refusal.what());
    return lw::kFailedStatus;
  }
  lw::online::ScreenCallEnd end;
  // Ctrl-C, SIGTERM and SIGHUP end the call with its verdict, and then the
  // program by that signal.
  host->EndingSignalsThrow();
  try {
    end = call->Run(*host);
  } catch (const std::exception& failure) {
    host->Close(lw::LastScreen::kDrop);
    Say(failure.what());
    return lw::kFailedStatus;
  }
  host->Close(lw::LastScreen::kDrop);
  if (!end.message.empty()) Say(end.message);
  if (!end.verdict.empty()) lw::PrintedOutput() << end.verdict << '\n';
  if (end.signal != 0) {
    lw::PrintedOutput().flush();
    lw::SignalPipe::DieBy(end.signal);
  }
  return end.status;
}

bool Terminal() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}
#endif

// The live call and the practice board, where this build has them.
int Live(const lw::cli::Invocation& invocation) {
#ifdef LOGWRIGHT_LIVE_CALL
  if (invocation.mode == lw::cli::Mode::kCall) {
    if (invocation.live.file.empty()) {
      lw::PrintedErrors() << "logwright: " << lw::cli::kBatchNeedsScript
                          << " (standard input or output is no terminal)\n";
      return lw::cli::kUsageStatus;
    }
    lw::call::CallOptions call;
    call.address = invocation.live.address;
    call.file = invocation.live.file;
    call.downloads = invocation.live.downloads;
    call.showPassword = invocation.dryRun.showPassword;
    call.transcript = invocation.live.transcript;
    call.quiet = invocation.dryRun.quiet;
    return lw::call::RunCall(call, lw::PrintedOutput(), lw::PrintedErrors());
  }
  lw::call::ServeOptions serve;
  serve.address = invocation.live.address;
  serve.boards = invocation.dryRun.boards;
  return lw::call::ServeBoard(serve, lw::PrintedOutput(), lw::PrintedErrors());
#else
  lw::PrintedErrors() << "logwright: "
                      << (invocation.mode == lw::cli::Mode::kCall ? "--call" : "--serve-board")
                      << " is not in this build yet\n";
  return lw::cli::kUsageStatus;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  lw::KeepMemoryPrivate();
  lw::ReportDeviceErrorsAsCodes();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const lw::cli::ParsedCommandLine parsed = lw::cli::ParseCommandLine(args);
  if (!parsed.invocation) {
    std::fputs(lw::cli::UsageError(parsed.fault).c_str(), stderr);
    return lw::cli::kUsageStatus;
  }
  const lw::cli::Invocation& invocation = *parsed.invocation;
  if (invocation.mode == lw::cli::Mode::kQuestionnaire) return Interactive();
  lw::KeepStandardStreamsForPrinting();
  int status = 0;
  if (invocation.mode == lw::cli::Mode::kHelp) {
    lw::PrintedOutput() << lw::cli::HelpText(kLiveModes);
  } else if (invocation.mode == lw::cli::Mode::kVersion) {
    lw::PrintedOutput() << lw::cli::VersionText();
#ifdef LOGWRIGHT_LIVE_CALL
  } else if (invocation.mode == lw::cli::Mode::kCall && !invocation.live.batch && Terminal()) {
    status = OnScreen(invocation);
#endif
  } else if (invocation.mode == lw::cli::Mode::kCall ||
             invocation.mode == lw::cli::Mode::kServeBoard) {
    status = Live(invocation);
  } else {
    status = lw::dryrun::RunDryRun(invocation.dryRun, lw::PrintedOutput(), lw::PrintedErrors());
  }
  return Printed(status);
}
