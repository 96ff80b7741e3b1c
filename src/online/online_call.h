#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/board_link.h"
#include "platform/pc.h"
#include "run/interpreter.h"
#include "run/script_reader.h"

// A call on the PC screen: rows 1 to 24 the board's, row 25 the status
// line. A script plays first while the caller watches; then, or when
// Escape stopped it, or with no script at all, the keyboard is the
// caller's until the call ends.
namespace lw::online {

struct CallSettings {
  std::string address;  // as the status line shows it
  std::optional<run::Script> script;
  bool showPassword = false;
  // The transcript, written as the call goes; null for none. Not owned:
  // the verdict goes there after the screen.
  TextOut* transcript = nullptr;
  // Reads the script that Alt-G names; none, with `why`, when it is no script.
  std::function<std::optional<run::Script>(const std::string& name, std::string& why)> readScript;
};

// How a script played on the screen went.
struct ScriptRun {
  std::string name;
  run::PlayResult play;
  std::vector<run::Event> events;
  bool stopped = false;  // Escape stopped it
  int endedAtLine = 0;   // the line it was at when a signal ended the call
};

struct CallEnd {
  std::vector<ScriptRun> scripts;  // in the order they played
  bool callerHungUp = false;
  bool boardHungUp = false;
  // The signal that ended the call (the terminal is already put back); 0: none.
  int endingSignal = 0;
  run::Micros length{0};
};

CallEnd RunOnline(Pc& pc, BoardLink& link, CallSettings settings);

// The verdict of a call that no script decided, or one that went on by
// hand after its script: how it ended.
std::string HowItEnded(const CallEnd& end);

}  // namespace lw::online
