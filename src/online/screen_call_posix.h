#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "call/address.h"
#include "call/live_line.h"
#include "host/live_host.h"
#include "online/board_link.h"
#include "run/script_reader.h"

// A call on the terminal's screen: what is checked before the terminal is
// taken, and the call itself on a host that has taken it.
namespace lw::online {

// The telnet line, and the terminal's keys beside it in one wait.
class LiveLink : public BoardLink {
 public:
  LiveLink(call::LiveLine& line, LiveHost& host);

  run::Line& ScriptLine() override;
  bool Up() const override;
  bool BoardHungUp() const override;
  std::string Take() override;
  void Type(std::string_view bytes) override;
  void HangUp() override;
  bool Await(Host& host, std::chrono::milliseconds timeout, bool board) override;
  Transferred Receive(char letter, const std::string& file, const Progress& progress) override;
  Transferred Send(char letter, const std::string& path, const Progress& progress) override;
  void OnScriptProgress(Progress progress) override;
  std::unique_ptr<TextOut> OpenText(const std::string& name, bool append,
                                    std::string& why) override;

 private:
  call::LiveLine& line_;
  LiveHost& host_;
};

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
