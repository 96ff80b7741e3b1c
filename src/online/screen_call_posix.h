#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "call/address.h"
#include "host/live_host.h"
#include "online/board_link.h"
#include "run/script_reader.h"

// A call on the terminal's screen: what is checked before the terminal is
// taken, and the call itself on a host that has taken it.
namespace lw::online {

struct ScreenCallOptions {
  std::string address;  // HOST[:PORT]
  std::string file;     // the script; empty for a call by hand
  std::filesystem::path downloads = ".";
  std::string transcript;  // empty for none
  bool showPassword = false;
  bool quiet = false;  // no warnings about the script
};

struct ScreenCallEnd {
  int status = 0;       // 0 a normal end, 1 the script failed, 3 no connection
  std::string verdict;  // the verdict line, for standard output
  std::string message;  // a failure, for standard error
  int signal = 0;       // the signal that ended the call, to end the program by
};

class ScreenCall {
 public:
  // The address, the downloads directory, the script and the transcript
  // file, all checked while the terminal is still the shell's; a fault is
  // told on `err` and gives status 2.
  static std::optional<ScreenCall> Prepare(const ScreenCallOptions& options, std::ostream& err);

  // Dials, then the call on the screen until the caller or the board ends it.
  ScreenCallEnd Run(LiveHost& host);

 private:
  ScreenCall() = default;

  ScreenCallOptions options_;
  std::optional<call::Address> address_;
  std::optional<run::Script> script_;
  std::unique_ptr<TextOut> transcript_;
};

}  // namespace lw::online
