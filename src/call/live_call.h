#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "call/live_line.h"
#include "run/interpreter.h"
#include "dryrun/report.h"

// A script played on a real board over telnet: the dry run's interpreter on
// a live line, its transcript and verdict the dry run's, on the real clock.
namespace lw::call {

struct CallOptions {
  std::string address;  // HOST[:PORT], telnet://HOST[:PORT], raw://HOST:PORT
  std::string file;
  std::filesystem::path downloads = ".";
  bool showPassword = false;
  bool quiet = false;  // no warnings about the script
  std::string transcript;  // the transcript's file besides standard output; empty for none
};

// What is wrong with the downloads directory ("does not exist", "is not
// writable"), looked at before the call is made.
std::optional<std::string> DownloadsFault(const std::filesystem::path& downloads);

// The report of a call that was played: what the caller achieved, as far as
// the caller's side can tell it.
dryrun::Report LiveReport(const run::Script& script, const Address& address,
                          const run::PlayResult& play, std::vector<run::Event> events,
                          const LiveLine::Facts& facts);

// The command: 0 when the call ends normally, 1 when the script fails, 2 for
// a file that is no script or a bad option, 3 when no call could be made.
int RunCall(const CallOptions& options, std::ostream& out, std::ostream& err);

}  // namespace lw::call
