#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/key.h"

namespace lw {

// Turns the bytes a terminal sends into the PC's keys. Enter, Backspace,
// Escape, Left Arrow and printable ASCII keep their meaning; every other key
// or escape sequence (arrows, function keys, mouse reports, a UTF-8
// character, other control bytes) becomes exactly one kOtherKey.
//
// A lone Escape cannot be told from the start of a sequence until a moment
// passes with nothing after it, so the decoder takes the time with every byte
// and is asked again with Flush when the line stays quiet.
//
// A terminal sends Alt-x as ESC x in one write. A read that holds exactly
// Escape and one character, and came while the program was already waiting
// for a key, is that write: one Alt key, which the PC gave as an extended key
// (kOtherKey). Escape followed by a key in any other way (a read of its own
// for each, however quickly they came, or inside longer typed-ahead or
// pasted input) is Escape and then that key.
//
// CR is Enter, and so is a lone LF (Ctrl-J); the LF of a CR LF that arrives
// in one burst, as pasted text has it, is part of the same Enter.
class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  // Long enough for an arrow key split by a slow link, short enough that
  // Escape still feels immediate. Bytes closer together than this are one
  // burst.
  static constexpr std::chrono::milliseconds kEscapeDelay{100};

  // How the bytes of one read came.
  enum class Arrival {
    kAmongOthers,        // typed ahead, pasted, or however else
    kAloneWhileWaiting,  // all of one read, while the program waited for a key
  };

  // Bytes that arrived at `now`; finished keys go to the back of `keys`.
  void Feed(std::string_view bytes, Clock::time_point now, std::deque<Key>& keys,
            Arrival arrival = Arrival::kAmongOthers);
  // Finishes a pending Escape or broken sequence once the line has been quiet
  // for kEscapeDelay.
  void Flush(Clock::time_point now, std::deque<Key>& keys);
  // When Flush could next finish something; empty when nothing is pending.
  std::optional<Clock::time_point> Deadline() const;

 private:
  enum class State { kGround, kEscape, kSequence, kLinuxFunction, kMouse, kUtf8 };

  static bool IsAltKey(std::string_view bytes);
  void Byte(unsigned char byte, std::deque<Key>& keys);
  void Ground(unsigned char byte, std::deque<Key>& keys);
  void Emit(Key key, std::deque<Key>& keys);
  void GiveUp(std::deque<Key>& keys);

  State state_ = State::kGround;
  bool csi_ = false;  // the sequence began ESC [ rather than ESC O
  bool hasParameters_ = false;
  // The bytes still to come of a UTF-8 character or of a mouse report.
  int remaining_ = 0;
  // The last byte was a CR taken as Enter.
  bool afterCr_ = false;
  Clock::time_point lastByte_{};
};

}  // namespace lw
