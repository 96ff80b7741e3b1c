#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/lines.h"

// The caller's side of a connection, as the script uses it. The modelled
// board (board/) is one, the live telnet line (call/) the other. The line
// keeps the call's clock: on the model it is virtual, on a live line real.
namespace lw::run {

using Micros = std::chrono::microseconds;

// One piece of what the other side showed.
struct Arrival {
  enum Kind { kText, kEcho, kDisplay, kNote } kind = kText;
  std::string text;   // what reaches the script's waits
  std::string shown;  // what the transcript shows
  Micros at{0};       // when its last byte arrived
};

// A file a download put on the disk, under the name it has there (which may
// be the sender's, or the script's with a number when that was taken).
struct SavedFile {
  std::string name;
  long long bytes = 0;
  bool namedBySender = false;  // a Ymodem sender's name, not the script's
};

struct TransferResult {
  bool received = false;
  long bytes = 0;
  std::string why;  // when the download failed
  // The files saved, also when a later one of the same batch failed.
  std::vector<SavedFile> saved = {};
  // The file that failed, as it would have been named; empty when it is the
  // script's own.
  std::string failed = {};
};

class Line {
 public:
  virtual ~Line() = default;
  virtual Micros Now() const = 0;
  virtual bool Carrier() const = 0;
  // Dials an entry of the caller's dialling directory; returns once the
  // call is up or given up.
  virtual void Dial(std::string_view entry) = 0;
  virtual void HangUp() = 0;
  // Types the bytes ("\r" for Enter); returns when the last one is out.
  virtual void Send(std::string_view bytes) = 0;
  // The script line whose send types the bytes that follow, so that a
  // board that keeps a record can say which line answered what.
  virtual void TypedBy(int /*scriptLine*/) {}
  // The script line about to run, for a caller who watches the script play.
  virtual void Running(int /*scriptLine*/) {}
  // What the caller's own screen does for a statement that touches no line:
  // a message shown, the screen cleared. A line with no screen ignores them.
  virtual void Shows(std::string_view /*message*/) {}
  virtual void Clears() {}
  // The script line's wait begins, for `text`, having seen `seen` of what
  // came since the previous match; then it is done waiting. A modelled
  // board shows its sysop's own prompts where the script waits for them.
  virtual void WaitBegins(int /*scriptLine*/, std::string_view /*text*/,
                          std::string_view /*seen*/) {}
  virtual void WaitEnds() {}
  // The next piece to arrive by the deadline; without one the clock stands
  // at the deadline.
  virtual std::optional<Arrival> Receive(Micros deadline) = 0;
  // Receives one file; whatever arrives meanwhile goes to the protocol and
  // is handed back in `taken`, unseen by the waits.
  virtual TransferResult ReceiveFile(const lines::ProtocolCode& protocol, std::string_view file,
                                     std::vector<Arrival>& taken) = 0;
  // What the other side is waiting for, for the report.
  virtual std::string Asking() const = 0;
  // Whether what came in unread before a download belongs to the protocol,
  // as a terminal program's receive buffer does. On a modelled board nothing
  // the board sends after the request has come by then; on a real line it
  // may have, and a prompt that comes that fast is no less the protocol's.
  virtual bool UnreadGoesToTransfers() const { return false; }
};

}  // namespace lw::run
