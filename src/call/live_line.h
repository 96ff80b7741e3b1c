#pragma once

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "call/address.h"
#include "call/connection.h"
#include "call/signals.h"
#include "call/transfer.h"
#include "run/line.h"

// The caller's side of a real call: a telnet connection on the real clock,
// behind the same interface as the modelled board, so the dry run's
// interpreter plays the script on it unchanged.
namespace lw::call {

using run::Micros;

// The call could not be made at all.
class NoConnection : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LiveLine : public run::Line {
 public:
  static constexpr auto kConnectTimeout = std::chrono::seconds(30);
  // What came is handed on once the board has been quiet this long, so that
  // one prompt is one piece of the transcript.
  static constexpr auto kQuiet = std::chrono::milliseconds(20);

  // `progress` is where a download's progress line goes (null: nowhere).
  LiveLine(Address address, std::filesystem::path downloads, const SignalWatch& signals,
           std::FILE* progress);

  // Connects, for a script that does not dial; throws NoConnection.
  void Connect();
  // Closes the line at the end of the run, as no hang-up of the script's.
  void Close();

  // What became of the call, for the verdict.
  struct Facts {
    bool connected = false;
    bool boardHungUp = false;
    bool callerHungUp = false;
    std::string endedBy;  // "SIGINT" when a signal ended the call
  };
  const Facts& facts() const { return facts_; }

  // For a caller at the keyboard. The socket, to watch beside the keys; -1
  // once the line is down.
  int Fd() const;
  // What the board sent, at once, without waiting for it to go quiet: each
  // byte shown as soon as it comes. The board closing the line is noted as
  // Receive notes it.
  std::string TakeNow();
  // Sends one file to the board with our sender.
  run::TransferResult SendFile(Protocol protocol, std::string name, std::string content);
  // Told how a transfer goes, each time it moves on, besides the progress
  // line: the file's name (the sender's own once it said it), the bytes so
  // far and the whole size when known.
  using ProgressHook =
      std::function<void(std::string_view file, long long bytes, std::optional<long long> size)>;
  void OnProgress(ProgressHook hook) { onProgress_ = std::move(hook); }

  // Line
  Micros Now() const override;
  bool Carrier() const override;
  void Dial(std::string_view entry) override;
  void HangUp() override;
  void Send(std::string_view bytes) override;
  std::optional<run::Arrival> Receive(Micros deadline) override;
  run::TransferResult ReceiveFile(const lines::ProtocolCode& protocol, std::string_view file,
                               std::vector<run::Arrival>& taken) override;
  std::string Asking() const override;
  bool UnreadGoesToTransfers() const override { return true; }

 private:
  Clock::time_point At(Micros when) const;
  bool Interrupted();
  void EndCall(std::string why);
  void Note(std::string text);
  void NoteBoardClosed();
  run::Arrival TextArrival(std::string text);

  Address address_;
  std::filesystem::path downloads_;
  const SignalWatch& signals_;
  std::FILE* progress_;
  Clock::time_point start_;
  std::unique_ptr<Connection> connection_;
  std::string buffer_;  // what came and was not handed on yet
  std::deque<run::Arrival> notes_;
  std::string lastLine_;  // the last line the board showed, for Asking
  Facts facts_;
  ProgressHook onProgress_;
};

}  // namespace lw::call
