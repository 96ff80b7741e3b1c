#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key.h"

namespace lw {

// Turns the bytes a terminal sends into the PC's keys. Enter, Backspace,
// Escape and printable ASCII keep their meaning. The keys the PC had as
// extended keys come as those: the arrows, Home, End, Insert, Delete, Page Up
// and Page Down, F1 to F10, and Alt with a letter. Every other key or escape
// sequence (the same keys with Shift, Ctrl or Alt, F11 and F12, mouse
// reports, a UTF-8 character, other control bytes) becomes exactly one
// kOtherKey.
//
// A lone Escape cannot be told from the start of a sequence until a moment
// passes with nothing after it, so the decoder takes the time with every read
// and is asked again with Flush when the line stays quiet. The host reads the
// terminal at once whenever it sends, so a read holds what the terminal sent
// in one write.
//
// A terminal sends Alt-x as ESC x in one write. A read that holds exactly
// Escape and one character is that write: one Alt key, which the PC gave as
// an extended key, whether the program was waiting for a key or busy. Escape
// followed by a key in any other way (a read of its own for each, however
// quickly they came, or inside longer pasted input) is Escape and then that
// key. Alt with an arrow or a function key is one kOtherKey in each form it
// comes: ESC ESC [ D as PuTTY and rxvt send it, ESC [ 1 ; 3 D as xterm does.
//
// ESC [ and ESC O begin the sequences of the other keys; followed by a byte
// that begins none of them (ESC O K), they were typed: Escape, then the
// characters.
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

  // One read's bytes, which arrived at `now`; finished keys go to the back of
  // `keys`.
  void Feed(std::string_view bytes, Clock::time_point now, std::deque<Key>& keys);
  // Finishes a pending Escape or broken sequence once the line has been quiet
  // for kEscapeDelay.
  void Flush(Clock::time_point now, std::deque<Key>& keys);
  // When Flush could next finish something; empty when nothing is pending.
  std::optional<Clock::time_point> Deadline() const;

 private:
  enum class State {
    kGround,
    kEscape,        // ESC
    kEscapeEscape,  // ESC ESC: Alt-Escape, or Alt and a sequence
    kSequence,      // ESC [ or ESC O, and perhaps parameters
    kLinuxFunction,
    kMouse,
    kUtf8,
  };

  // The key of a read that is one Alt key, if it is one.
  static std::optional<Key> AltKeyOf(std::string_view bytes);
  void Byte(unsigned char byte, std::deque<Key>& keys);
  void Ground(unsigned char byte, std::deque<Key>& keys);
  void Sequence(unsigned char byte, std::deque<Key>& keys);
  // A sequence's key from its parameters and final byte.
  Key SequenceKey(unsigned char final) const;
  void Emit(Key key, std::deque<Key>& keys);
  void GiveUp(std::deque<Key>& keys);
  // The escape and introducer bytes were typed, not a sequence: their keys.
  void GiveBack(std::deque<Key>& keys);

  State state_ = State::kGround;
  bool csi_ = false;  // the sequence began ESC [ rather than ESC O
  bool alt_ = false;  // the sequence began ESC ESC
  // ESC ESC came as a read of its own: Alt-Escape when nothing follows.
  bool escapesAlone_ = false;
  std::string parameters_;  // ESC [ 1 ; 5 D is Ctrl-Left, not Left
  // The bytes still to come of a UTF-8 character or of a mouse report.
  int remaining_ = 0;
  // The last byte was a CR taken as Enter.
  bool afterCr_ = false;
  Clock::time_point lastByte_{};
};

}  // namespace lw
