#include "terminal/key_decoder.h"

#include <algorithm>

namespace lw {

namespace {

constexpr unsigned char kEsc = 0x1B;
// More parameter bytes than any key's sequence has; the rest of a longer
// run is not kept.
constexpr size_t kLongestParameters = 16;

// The two bytes terminals send for Backspace: Ctrl-H and DEL.
constexpr unsigned char kCtrlH = 0x08;
constexpr unsigned char kDel = 0x7F;

// UTF-8: a lead byte says how many continuation bytes follow it.
bool IsUtf8Lead(unsigned char byte) { return byte >= 0xC2 && byte <= 0xF4; }
bool IsUtf8Continuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }
int Utf8Continuations(unsigned char lead) { return lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3; }

// A control sequence: parameter and intermediate bytes, then one final byte.
bool IsParameterByte(unsigned char byte) { return byte >= 0x20 && byte <= 0x3F; }
bool IsFinalByte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

// An X10 mouse report: button, column and row, one raw byte each.
constexpr int kMouseReportBytes = 3;

bool IsOneOf(unsigned char byte, std::string_view set) {
  return set.find(static_cast<char>(byte)) != std::string_view::npos;
}

// Whether `byte`, right after ESC [ (csi) or ESC O, can begin the rest of
// a sequence that some terminal sends for a key: parameters, or a final of
// the cursor keys, Home and End, F1 to F4, the keypad in application mode,
// Shift-Tab, the Linux console's F1 to F5 and the mouse reports.
bool BeginsASequence(bool csi, unsigned char byte) {
  if ((byte >= '0' && byte <= '9') || byte == ';') return true;
  if (csi) return IsOneOf(byte, "<=>?[MABCDEFGHPQRSZ");
  return IsOneOf(byte, "ABCDEFHMPQRSX") || (byte >= 'j' && byte <= 'y');
}

// The keys ESC [ n ~ gives on the terminals that send it (rxvt's Home and
// End as 7 and 8); F11 and up were not on the PC's keyboard.
Key TildeKey(std::string_view number) {
  struct Row {
    std::string_view number;
    Key key;
  };
  constexpr Row kRows[] = {
      {"1", kHome},           {"2", kInsert},         {"3", kDelete},         {"4", kEnd},
      {"5", kPageUp},         {"6", kPageDown},       {"7", kHome},           {"8", kEnd},
      {"11", FunctionKey(1)}, {"12", FunctionKey(2)}, {"13", FunctionKey(3)}, {"14", FunctionKey(4)},
      {"15", FunctionKey(5)}, {"17", FunctionKey(6)}, {"18", FunctionKey(7)}, {"19", FunctionKey(8)},
      {"20", FunctionKey(9)}, {"21", FunctionKey(10)},
  };
  for (const Row& row : kRows) {
    if (row.number == number) return row.key;
  }
  return kOtherKey;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, Clock::time_point now, std::deque<Key>& keys) {
  Flush(now, keys);
  if (std::optional<Key> alt = AltKeyOf(bytes)) {
    // A write of its own: whatever was pending had all its bytes.
    if (state_ != State::kGround) GiveUp(keys);
    Emit(*alt, keys);
    afterCr_ = false;
    lastByte_ = now;
    return;
  }
  bool twoEscapes = state_ == State::kGround && bytes == "\x1b\x1b";
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    bool lfOfCrLf = byte == '\n' && afterCr_ && now - lastByte_ < kEscapeDelay;
    afterCr_ = false;
    lastByte_ = now;
    if (!lfOfCrLf) Byte(byte, keys);
  }
  if (twoEscapes) escapesAlone_ = true;
}

// Escape and one character: one byte, or the whole of a UTF-8 character.
// ESC [, ESC O and ESC ESC begin the sequences of other keys, which may come
// in more than one read; they go through the sequence rules, which make them
// some other key all the same when nothing follows.
std::optional<Key> KeyDecoder::AltKeyOf(std::string_view bytes) {
  // Escape, and the byte or the lead byte after it.
  constexpr size_t kEscapeAndLead = 2;
  if (bytes.size() < kEscapeAndLead || static_cast<unsigned char>(bytes[0]) != kEsc) {
    return std::nullopt;
  }
  auto lead = static_cast<unsigned char>(bytes[1]);
  if (bytes.size() == kEscapeAndLead) {
    if (lead == '[' || lead == 'O' || lead == kEsc || IsUtf8Lead(lead)) return std::nullopt;
    return AltKey(static_cast<char>(lead));
  }
  if (!IsUtf8Lead(lead)) return std::nullopt;
  if (bytes.size() != kEscapeAndLead + static_cast<size_t>(Utf8Continuations(lead))) {
    return std::nullopt;
  }
  for (size_t i = kEscapeAndLead; i < bytes.size(); ++i) {
    if (!IsUtf8Continuation(static_cast<unsigned char>(bytes[i]))) return std::nullopt;
  }
  return kOtherKey;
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
    case State::kEscapeEscape:
      if (byte == '[' || byte == 'O') {
        alt_ = state_ == State::kEscapeEscape;
        state_ = State::kSequence;
        csi_ = byte == '[';
        parameters_.clear();
      } else if (byte == kEsc) {
        // Of three Escapes the first is one of its own.
        if (state_ == State::kEscapeEscape) keys.push_back(kEscape);
        state_ = State::kEscapeEscape;
        escapesAlone_ = false;
      } else {
        GiveUp(keys);
        Ground(byte, keys);
      }
      return;

    case State::kSequence:
      Sequence(byte, keys);
      return;

    case State::kLinuxFunction:  // the Linux console's F1-F5: ESC [ [ A
      if (IsFinalByte(byte)) {
        Emit(!alt_ && byte >= 'A' && byte <= 'E' ? FunctionKey(byte - 'A' + 1) : kOtherKey, keys);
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

void KeyDecoder::Sequence(unsigned char byte, std::deque<Key>& keys) {
  bool first = parameters_.empty();
  if (first && !BeginsASequence(csi_, byte)) {
    GiveBack(keys);
    Ground(byte, keys);
  } else if (first && csi_ && byte == '[') {
    state_ = State::kLinuxFunction;
  } else if (IsParameterByte(byte)) {
    if (parameters_.size() < kLongestParameters) parameters_ += static_cast<char>(byte);
  } else if (first && csi_ && byte == 'M') {
    // An X10 mouse report: three raw bytes (button, column, row) follow,
    // any of which may look like a key.
    state_ = State::kMouse;
    remaining_ = kMouseReportBytes;
  } else if (IsFinalByte(byte)) {
    Emit(alt_ ? kOtherKey : SequenceKey(byte), keys);
  } else {
    GiveUp(keys);
    Ground(byte, keys);
  }
}

// Only the keys' plain forms: with a modifier among the parameters
// (ESC [ 1 ; 5 D is Ctrl-Left) the key is some other key.
Key KeyDecoder::SequenceKey(unsigned char final) const {
  if (parameters_.empty()) {
    switch (final) {
      case 'A': return kUpArrow;
      case 'B': return kDownArrow;
      case 'C': return kRightArrow;
      case 'D': return kLeftArrow;
      case 'H': return kHome;
      case 'F': return kEnd;
      case 'P': return FunctionKey(1);
      case 'Q': return FunctionKey(2);
      case 'R': return FunctionKey(3);
      case 'S': return FunctionKey(4);
      default: return kOtherKey;
    }
  }
  bool number = std::all_of(parameters_.begin(), parameters_.end(),
                            [](char c) { return c >= '0' && c <= '9'; });
  if (csi_ && final == '~' && number) return TildeKey(parameters_);
  return kOtherKey;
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
// Escape, ESC ESC in a read of its own Alt-Escape and otherwise two Escapes,
// anything longer some other key.
void KeyDecoder::GiveUp(std::deque<Key>& keys) {
  switch (state_) {
    case State::kEscape:
      Emit(kEscape, keys);
      return;
    case State::kEscapeEscape:
      if (!escapesAlone_) keys.push_back(kEscape);
      Emit(escapesAlone_ ? kOtherKey : kEscape, keys);
      return;
    default:
      Emit(kOtherKey, keys);
      return;
  }
}

void KeyDecoder::GiveBack(std::deque<Key>& keys) {
  keys.push_back(kEscape);
  if (alt_) keys.push_back(kEscape);
  Emit(csi_ ? '[' : 'O', keys);
}

}  // namespace lw
