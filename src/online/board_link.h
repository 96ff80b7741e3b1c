#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "run/line.h"

// The board's end of a call on the screen: the telnet line on a real call,
// a scripted board in the tests. The screen reads the board's bytes the
// moment they come; a script reads them through the line.
namespace lw::online {

// A file written as the call goes: the capture, the transcript.
class TextOut {
 public:
  virtual ~TextOut() = default;
  // False once the file could not take it.
  virtual bool Write(std::string_view text) = 0;
};

class BoardLink {
 public:
  virtual ~BoardLink() = default;
  // What a script plays on.
  virtual run::Line& ScriptLine() = 0;
  virtual bool Up() const = 0;
  // Whether it was the board that ended the call.
  virtual bool BoardHungUp() const = 0;
  // What the board sent since the last call, without waiting.
  virtual std::string Take() = 0;
  // The caller's bytes, as typed.
  virtual void Type(std::string_view bytes) = 0;
  virtual void HangUp() = 0;
  // The screen's one wait: until a key is waiting or `timeout` has passed,
  // and with `board` also until the board sends. True when a key waits.
  virtual bool Await(Host& host, std::chrono::milliseconds timeout, bool board) = 0;

  // A transfer by hand: the protocol's letter (X, Y or A), the file's name
  // (none for a Ymodem receive: the sender names it) or the path to send.
  using Progress =
      std::function<void(std::string_view file, long long bytes, std::optional<long long> size)>;
  struct Transferred {
    bool done = false;
    long long bytes = 0;
    std::string file;  // the name it was saved as, or sent under
    std::string why;   // when not done
    std::string text;  // what the board showed meanwhile, no part of the transfer
  };
  virtual Transferred Receive(char letter, const std::string& file, const Progress& progress) = 0;
  virtual Transferred Send(char letter, const std::string& path, const Progress& progress) = 0;
  // Where the script's downloads report their progress.
  virtual void OnScriptProgress(Progress progress) = 0;

  // Opens a file for the capture (appended to) or the transcript (made
  // anew); null, with `why`, when it cannot be opened.
  virtual std::unique_ptr<TextOut> OpenText(const std::string& name, bool append,
                                            std::string& why) = 0;
};

}  // namespace lw::online
