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
#include "call/signals.h"
#include "call/transfer.h"
#include "call/wire.h"
#include "run/line.h"

// The caller's side of a real call: a wire to the board on the edge's
// clock, behind the same interface as the modelled board, so the script's
// interpreter plays the script on it unchanged.
namespace lw::call {

using run::Micros;

class LiveLine : public run::Line {
 public:
  static constexpr auto kConnectTimeout = std::chrono::seconds(30);
  // What came is handed on once the board has been quiet this long, so that
  // one prompt is one piece of the transcript.
  static constexpr auto kQuiet = std::chrono::milliseconds(20);
  // A line of the board's text is shown this far; of the rest the
  // transcript tells only how much there was.
  static constexpr size_t kShownLineMost = 2000;
  // Of the board's text during a download, the transcript keeps this much.
  static constexpr size_t kForeignMost = 16 * 1024;

  // `progress` is where a download's progress line goes (null: nowhere).
  // Without an `edge` the call is made on the steady clock over a socket.
  LiveLine(Address address, std::filesystem::path downloads, const SignalWatch& signals,
           std::FILE* progress, std::unique_ptr<Edge> edge = nullptr);

  // Every byte of the board's data as it comes off the wire, telnet undone,
  // before the line cuts it into pieces: for a screen that shows the board
  // as it draws. `inTransfer` is true for the bytes a download's receiver
  // takes. What the caller types goes out by Send, byte for byte.
  using Tap = std::function<void(std::string_view bytes, bool inTransfer)>;
  void TapArrivals(Tap tap) { tap_ = std::move(tap); }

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
  // Whether the board ever spoke telnet on this call.
  bool TelnetSeen() const { return wire_ != nullptr && wire_->TelnetSeen(); }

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
  Micros At(Micros when) const;
  bool Interrupted();
  void EndCall(std::string why);
  void Note(std::string text);
  void NoteBoardClosed();
  std::optional<run::Arrival> NextNote();
  // What came off the wire, past the tap.
  std::string Take(bool inTransfer);
  run::Arrival TextArrival(std::string text);
  // What the transcript shows of the board's text, a long line shortened.
  std::string Shorten(std::string_view text);
  // Follows the board's screen line, rubbing-out included, for Asking.
  void Follow(std::string_view text);

  Address address_;
  std::filesystem::path downloads_;
  const SignalWatch& signals_;
  std::FILE* progress_;
  std::unique_ptr<Edge> edge_;
  std::unique_ptr<Wire> wire_;
  Tap tap_;
  std::string buffer_;  // what came and was not handed on yet
  std::deque<run::Arrival> notes_;
  std::string screenLine_;  // the line the board is drawing on, as shown
  std::string lastLine_;    // the last line the board showed anything on, for Asking
  size_t shownRun_ = 0;     // the shown length of the board's current line
  long long leftOut_ = 0;   // bytes of it the transcript has not shown
  Facts facts_;
  ProgressHook onProgress_;
};

}  // namespace lw::call
