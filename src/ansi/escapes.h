#pragma once

#include <array>
#include <cstdint>

namespace lw::ansi {

// Where the board's text ends and its escape sequences begin. One grammar for
// the screen and for the shown text, so that the two never disagree on what is
// text. Byte-fed, and nothing it keeps grows with the input:
// - ESC, any number of intermediates (space to '/'), one final ('0' to '~');
//   ESC [ opens a control sequence instead.
// - ESC [, any number of parameter bytes ('0' to '?') and intermediates (space
//   to '/'), one final ('@' to '~').
// - A byte that cannot come next in a sequence (a control byte, DEL, any byte
//   above 127) ends the sequence unfinished: the sequence is dropped, and the
//   byte is taken as if no sequence had begun (an ESC opening the next one).
// - NUL is nothing anywhere: dropped, and it does not end a sequence.
// Numbers stop growing at kMaxValue; parameters past kMaxParams are read
// over and dropped.
class EscapeGrammar {
 public:
  static constexpr int kMaxParams = 16;
  static constexpr int kMaxValue = 9999;

  enum class Step : uint8_t {
    kText,      // the byte is text (control bytes included)
    kHeld,      // the byte belongs to a sequence not finished yet, or is a NUL
    kSequence,  // the byte finished an ESC sequence other than a control sequence
    kControl,   // the byte finished a control sequence: Final(), Params()
  };

  bool InText() const { return state_ == State::kText; }

  Step Take(unsigned char byte) {
    if (byte == 0) return Step::kHeld;
    switch (state_) {
      case State::kText:
        break;
      case State::kEscape:
        if (byte == '[') {
          state_ = State::kControl;
          count_ = 0;
          plain_ = true;
          params_[0] = 0;
          return Step::kHeld;
        }
        [[fallthrough]];
      case State::kEscapeIntermediate:
        if (byte >= 0x20 && byte <= 0x2F) {
          state_ = State::kEscapeIntermediate;
          return Step::kHeld;
        }
        if (byte >= 0x30 && byte <= 0x7E) {
          state_ = State::kText;
          return Step::kSequence;
        }
        state_ = State::kText;
        break;
      case State::kControl:
        if (byte >= '0' && byte <= '9') {
          if (count_ == 0) count_ = 1;
          if (count_ <= kMaxParams) {
            int& value = params_[static_cast<unsigned>(count_ - 1)];
            value = value * 10 + (byte - '0');
            if (value > kMaxValue) value = kMaxValue;
          }
          return Step::kHeld;
        }
        if (byte == ';') {
          if (count_ == 0) count_ = 1;
          if (count_ < kMaxParams + 1) ++count_;
          if (count_ <= kMaxParams) params_[static_cast<unsigned>(count_ - 1)] = 0;
          return Step::kHeld;
        }
        if (byte >= 0x20 && byte <= 0x3F) {
          // ':', '<' to '?' and the intermediates: a sequence this screen
          // does not carry out, read to its end all the same.
          plain_ = false;
          return Step::kHeld;
        }
        if (byte >= 0x40 && byte <= 0x7E) {
          state_ = State::kText;
          final_ = static_cast<char>(byte);
          if (count_ > kMaxParams) count_ = kMaxParams;
          return Step::kControl;
        }
        state_ = State::kText;
        break;
    }
    if (byte == 0x1B) {
      state_ = State::kEscape;
      return Step::kHeld;
    }
    return Step::kText;
  }

  // The control sequence just finished.
  char Final() const { return final_; }
  // Only digits and semicolons between ESC [ and the final byte.
  bool Plain() const { return plain_; }
  // How many parameters it had (none for ESC [ m, two for ESC [ ; m).
  int Count() const { return count_; }
  // Parameter i, 0 when missing or empty.
  int Param(int i) const { return i < count_ ? params_[static_cast<unsigned>(i)] : 0; }

 private:
  enum class State : uint8_t { kText, kEscape, kEscapeIntermediate, kControl };
  State state_ = State::kText;
  bool plain_ = true;
  char final_ = 0;
  int count_ = 0;
  std::array<int, kMaxParams> params_{};
};

}  // namespace lw::ansi
