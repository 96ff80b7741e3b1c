#include "terminal/key_decoder.h"

namespace lw {

namespace {

constexpr unsigned char kEsc = 0x1B;
// The two bytes terminals send for Backspace: Ctrl-H and DEL.
constexpr unsigned char kCtrlH = 0x08;
constexpr unsigned char kDel = 0x7F;

// UTF-8: a lead byte says how many continuation bytes follow it.
bool IsUtf8Lead(unsigned char byte) {
  return byte >= 0xC2 && byte <= 0xF4;
}
bool IsUtf8Continuation(unsigned char byte) {
  return byte >= 0x80 && byte <= 0xBF;
}
int Utf8Continuations(unsigned char lead) {
  return lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
}

// A control sequence: parameter and intermediate bytes, then one final byte.
bool IsParameterByte(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
bool IsFinalByte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// An X10 mouse report: button, column and row, one raw byte each.
constexpr int kMouseReportBytes = 3;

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
  // Escape and the byte after it.
  constexpr size_t kEscapeAndByte = 2;
  if (bytes.size() < kEscapeAndByte || static_cast<unsigned char>(bytes[0]) != kEsc) return false;
  auto lead = static_cast<unsigned char>(bytes[1]);
  bool utf8Lead = IsUtf8Lead(lead);
  if (bytes.size() == kEscapeAndByte) return lead != '[' && lead != 'O' && !utf8Lead;
  if (!utf8Lead) return false;
  if (bytes.size() != kEscapeAndByte + static_cast<size_t>(Utf8Continuations(lead))) return false;
  for (size_t i = kEscapeAndByte; i < bytes.size(); ++i) {
    if (!IsUtf8Continuation(static_cast<unsigned char>(bytes[i]))) return false;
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
      } else if (IsParameterByte(byte)) {
        hasParameters_ = true;  // ESC [ 1 ; 5 D is Ctrl-Left, not Left
      } else if (byte == 'M' && csi_ && !hasParameters_) {
        // An X10 mouse report: three raw bytes (button, column, row) follow,
        // any of which may look like a key.
        state_ = State::kMouse;
        remaining_ = kMouseReportBytes;
      } else if (IsFinalByte(byte)) {
        Emit(byte == 'D' && !hasParameters_ ? kLeftArrow : kOtherKey, keys);
      } else {
        GiveUp(keys);
        Ground(byte, keys);
      }
      return;

    case State::kLinuxFunction:
      if (IsFinalByte(byte)) {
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
      if (IsUtf8Continuation(byte)) {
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
  } else if (byte == kCtrlH || byte == kDel) {
    Emit(kBackspace, keys);
  } else if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (IsPrintable(byte)) {
    Emit(byte, keys);
  } else if (IsUtf8Lead(byte)) {
    // A UTF-8 lead byte: its continuation bytes follow, and the whole
    // character is one key the PC keyboard never had.
    remaining_ = Utf8Continuations(byte);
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
