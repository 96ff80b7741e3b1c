#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw::call {

using Micros = std::chrono::microseconds;  // the same type as lw::run::Micros
enum class Protocol { kXmodem, kYmodem, kAscii };
// The block size of an Xmodem or Ymodem sender: by default Xmodem sends blocks of 128 bytes,
// as the first Xmodem did, and Ymodem blocks of 1024.
enum class Blocks { kDefault, k128, k1024 };

// What a receiver received, in order: a file begins, its data come, and it
// ends whole or is refused. A receiver writes no file; whoever keeps the
// files takes these, and cancels the transfer when it cannot keep one.
struct FileEvent {
  enum Kind {
    kBegins,   // `name` and `size` as the sender gave them (none by Xmodem and ASCII)
    kData,     // `bytes`, the next of the file
    kEnds,     // the file came whole
    kRefused,  // the file begun will not come whole: `why`
  } kind;
  std::string name;
  std::optional<long long> size;
  std::string bytes;
  std::string why;
};

// One side of a file transfer as a state machine that knows no socket and no clock of its
// own: fed the peer's bytes and the time, it says what to send back and when it next needs
// to be woken. Runs the same on a virtual clock in tests and on the real one in a call.
class Transfer {
 public:
  virtual ~Transfer() = default;
  virtual void Start(Micros now) = 0;                         // a receiver sends its first 'C' here
  virtual void Feed(std::string_view bytes, Micros now) = 0;  // plain bytes, telnet already undone
  virtual void Tick(Micros now) = 0;                          // time has passed; due at Deadline()
  virtual Micros Deadline() const = 0;                        // when Tick is next due
  virtual std::string TakeOutput() = 0;   // bytes to send to the peer now (may be empty)
  virtual std::string TakeForeign() = 0;  // the peer's bytes that were no part of the transfer
                                          // (the board's text before the first block), for `taken`
  virtual bool Finished() const = 0;      // ended, either way
  virtual bool Succeeded() const = 0;
  virtual std::string Why()
      const = 0;  // why it failed, was refused or cancelled, for the transcript
  virtual long long Bytes() const = 0;                // file bytes so far
  virtual std::optional<long long> Size() const = 0;  // the whole size, when the sender said it
  // A receiver's events since the last call (a sender has none).
  virtual std::vector<FileEvent> TakeEvents() { return {}; }
  // The bytes at which the transfer may end (ASCII's Ctrl-Z, Xmodem's EOT):
  // fed up to each in turn, it leaves what follows its end to the line.
  virtual std::string_view EndMarks() const { return {}; }
  // Asks the transfer to stop now (a signal, a lost line, a file that cannot be kept): a cancel
  // (CAN CAN ...) takes the place of any output not yet taken, and a file begun is refused.
  virtual void Cancel(std::string why) = 0;
};

// A receiver of the protocol, without any file of its own: what it receives
// comes out as FileEvents.
std::unique_ptr<Transfer> MakeReceiver(Protocol protocol);
// A sender of one file (the practice board's).
std::unique_ptr<Transfer> MakeSender(Protocol protocol, std::string fileName, std::string content);
std::unique_ptr<Transfer> MakeSender(Protocol protocol, std::string fileName, std::string content,
                                     Blocks blocks);
// The practice board's content for a file it is asked for: 61,440 bytes, fixed pseudo-random,
// every byte value in it (the ASCII form is text: see board_file.cpp).
std::string BoardFile(std::string_view name, Protocol protocol);

}  // namespace lw::call
