#pragma once

#include <filesystem>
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
  std::string address;  // HOST[:PORT]
  std::string file;
  std::filesystem::path downloads = ".";
  bool showPassword = false;
  std::string transcript;  // where the report goes besides standard output; empty for nowhere
};

// The report of a call that was played: what the caller achieved, as far as
// the caller's side can tell it.
dryrun::Report LiveReport(const run::Script& script, const Address& address,
                          const run::PlayResult& play, std::vector<run::Event> events,
                          const LiveLine::Facts& facts);

// The command: 0 when the call ends normally, 1 when the script fails, 2 for
// a file that is no script or a bad option, 3 when no call could be made.
int RunCall(const CallOptions& options, std::ostream& out, std::ostream& err);

}  // namespace lw::call
