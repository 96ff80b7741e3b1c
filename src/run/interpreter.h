#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/line.h"
#include "run/verdict.h"
#include "run/script_reader.h"

// Statements on the line's clock, in the plain reading of the script
// language: a wait looks at what arrived since the previous match, as the
// screen shows it (escape sequences are no part of it), letters compared as
// they are; the time-out jumps; "|" is Enter.
namespace lw::run {

struct PlayResult {
  std::optional<Failure> failure;
  std::vector<std::string> received;  // "GAME.ZIP received with Xmodem"
  std::vector<std::string> missed;    // "GAME.ZIP not received"
  Micros length{0};
  bool hungUp = false;
};

// A script whose jumps run back stops after this many statements run again,
// so that a loop ends; a script that only runs on ends by itself, however
// long. Any call stops after two hours.
inline constexpr long kMaxStatementsAgain = 10000;
inline constexpr Micros kMaxCall = std::chrono::hours(2);

PlayResult Play(const Script& script, Line& line, std::vector<Event>& events);
// The same, each event handed to `told` as it happens and not kept, so that
// a transcript can be written as the call goes: nothing is folded, and an
// echo is handed on as it comes (a live line has none).
PlayResult Play(const Script& script, Line& line, const std::function<void(Event&)>& told);

// Folds the events from `from` on: the same event in a row becomes its
// first with a count; a run of up to eight events that comes round again
// (a loop) is kept once and followed by a kRepeat that says how often.
void FoldRepeats(std::vector<Event>& events, size_t from = 0);

}  // namespace lw::run
