#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/key.h"

namespace lw {

// Turns the bytes a terminal sends into the PC's keys. Enter, Backspace,
// Escape, Left Arrow and printable ASCII keep their meaning; every other key
// or escape sequence (arrows, function keys, Alt-x, a UTF-8 character, other
// control bytes) becomes exactly one kOtherKey.
//
// A lone Escape cannot be told from the start of a sequence until a moment
// passes with nothing after it, so the decoder takes the time with every byte
// and is asked again with Flush when the line stays quiet.
class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  // Long enough for an arrow key split by a slow link, short enough that
  // Escape still feels immediate.
  static constexpr std::chrono::milliseconds kEscapeDelay{100};

  // Bytes that arrived at `now`; finished keys go to the back of `keys`.
  void Feed(std::string_view bytes, Clock::time_point now, std::deque<Key>& keys);
  // Finishes a pending Escape or broken sequence once the line has been quiet
  // for kEscapeDelay.
  void Flush(Clock::time_point now, std::deque<Key>& keys);
  // When Flush could next finish something; empty when nothing is pending.
  std::optional<Clock::time_point> Deadline() const;

 private:
  enum class State { kGround, kEscape, kSequence, kLinuxFunction, kUtf8 };

  void Byte(unsigned char byte, std::deque<Key>& keys);
  void Ground(unsigned char byte, std::deque<Key>& keys);
  void Emit(Key key, std::deque<Key>& keys);
  void GiveUp(std::deque<Key>& keys);

  State state_ = State::kGround;
  // ESC before a key makes it Alt-something: one other key, whatever it is.
  bool alt_ = false;
  bool hasParameters_ = false;
  int utf8Remaining_ = 0;
  Clock::time_point lastByte_{};
};

}  // namespace lw
