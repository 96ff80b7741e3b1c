#include "terminal/key_decoder.h"

namespace lw {

namespace {
constexpr unsigned char kEsc = 0x1B;
}  // namespace

void KeyDecoder::Feed(std::string_view bytes, Clock::time_point now, std::deque<Key>& keys,
                      Arrival arrival) {
  Flush(now, keys);
  if (arrival == Arrival::kAloneWhileWaiting && state_ == State::kGround && IsAltKey(bytes)) {
    Emit(kOtherKey, keys);
    afterCr_ = false;
    lastByte_ = now;
    return;
  }
  for (char c : bytes) {
    Flush(now, keys);
    auto byte = static_cast<unsigned char>(c);
    bool lfOfCrLf = byte == '\n' && afterCr_ && now - lastByte_ < kEscapeDelay;
    afterCr_ = false;
    lastByte_ = now;
    if (!lfOfCrLf) Byte(byte, keys);
  }
}

// Escape and one character: one byte, or the whole of a UTF-8 character.
// ESC [ and ESC O begin the sequences of other keys, which may come in more
// than one read; they go through the sequence rules, which make them some
// other key all the same when nothing follows.
bool KeyDecoder::IsAltKey(std::string_view bytes) {
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != kEsc) return false;
  auto lead = static_cast<unsigned char>(bytes[1]);
  bool utf8Lead = lead >= 0xC2 && lead <= 0xF4;
  if (bytes.size() == 2) return lead != '[' && lead != 'O' && !utf8Lead;
  if (!utf8Lead) return false;
  size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (bytes.size() != 1 + length) return false;
  for (size_t i = 2; i < bytes.size(); ++i) {
    auto next = static_cast<unsigned char>(bytes[i]);
    if (next < 0x80 || next > 0xBF) return false;
  }
  return true;
}

void KeyDecoder::Flush(Clock::time_point now, std::deque<Key>& keys) {
  if (state_ != State::kGround && now - lastByte_ >= kEscapeDelay) GiveUp(keys);
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::Deadline() const {
  if (state_ == State::kGround) return std::nullopt;
  return lastByte_ + kEscapeDelay;
}

void KeyDecoder::Byte(unsigned char byte, std::deque<Key>& keys) {
  switch (state_) {
    case State::kGround:
      Ground(byte, keys);
      return;

    case State::kEscape:
      if (byte == '[' || byte == 'O') {
        state_ = State::kSequence;
        csi_ = byte == '[';
        hasParameters_ = false;
      } else {
        // Another ESC may begin a sequence of its own, so it goes through
        // the ground state like any other byte.
        Emit(kEscape, keys);
        Ground(byte, keys);
      }
      return;

    case State::kSequence:
      if (byte == '[' && !hasParameters_) {
        state_ = State::kLinuxFunction;  // the Linux console's F1-F5: ESC [ [ A
      } else if (byte >= 0x20 && byte <= 0x3F) {
        hasParameters_ = true;  // ESC [ 1 ; 5 D is Ctrl-Left, not Left
      } else if (byte == 'M' && csi_ && !hasParameters_) {
        // An X10 mouse report: three raw bytes (button, column, row) follow,
        // any of which may look like a key.
        state_ = State::kMouse;
        remaining_ = 3;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        Emit(byte == 'D' && !hasParameters_ ? kLeftArrow : kOtherKey, keys);
      } else {
        GiveUp(keys);
        Ground(byte, keys);
      }
      return;

    case State::kLinuxFunction:
      if (byte >= 0x40 && byte <= 0x7E) {
        Emit(kOtherKey, keys);
      } else {
        GiveUp(keys);
        Ground(byte, keys);
      }
      return;

    case State::kMouse:
      if (--remaining_ == 0) Emit(kOtherKey, keys);
      return;

    case State::kUtf8:
      if (byte >= 0x80 && byte <= 0xBF) {
        if (--remaining_ == 0) Emit(kOtherKey, keys);
      } else {
        GiveUp(keys);
        Ground(byte, keys);
      }
      return;
  }
}

void KeyDecoder::Ground(unsigned char byte, std::deque<Key>& keys) {
  if (byte == '\r' || byte == '\n') {
    Emit(kEnter, keys);
    afterCr_ = byte == '\r';
  } else if (byte == 8 || byte == 127) {
    Emit(kBackspace, keys);
  } else if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte >= 32 && byte <= 126) {
    Emit(byte, keys);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    // A UTF-8 lead byte: its continuation bytes follow, and the whole
    // character is one key the PC keyboard never had.
    remaining_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    state_ = State::kUtf8;
  } else {
    Emit(kOtherKey, keys);
  }
}

void KeyDecoder::Emit(Key key, std::deque<Key>& keys) {
  keys.push_back(key);
  state_ = State::kGround;
}

// What a pending sequence is worth when nothing completes it: ESC alone is
// Escape, anything longer is some other key.
void KeyDecoder::GiveUp(std::deque<Key>& keys) {
  Emit(state_ == State::kEscape ? kEscape : kOtherKey, keys);
}

}  // namespace lw
