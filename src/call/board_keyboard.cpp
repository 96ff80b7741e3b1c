/*
 * Turns keys into finished lines and the echo to send back. The unfinished line and the memory of
 * a CR last from call to call, so input may be split anywhere.
 */
#include "call/board_keyboard.h"

namespace lw::call {

namespace {

constexpr char kBackspaceKey = 8, kDeleteKey = 127;
constexpr std::string_view kRubOut = "\b \b";
constexpr unsigned char kFirstPrintable = 32;

}  // namespace

std::string BoardKeyboard::Take(std::string_view keys, const board::Board& board,
                                std::vector<std::string>& lines) {
  std::string echo;
  for (char c : keys) {
    const bool lf = c == '\n';
    // CR LF counts as one Enter, even when the LF opens the next call.
    if (lf && afterCr_) {
      afterCr_ = false;
      continue;
    }
    afterCr_ = c == '\r';
    if (c == '\r' || lf) {
      lines.push_back(partial_ + "\r");
      partial_.clear();
      echo += "\r\n";
    } else if (c == kBackspaceKey || c == kDeleteKey) {
      if (!partial_.empty()) {
        partial_.pop_back();
        echo += kRubOut;
      }
    } else if (static_cast<unsigned char>(c) >= kFirstPrintable && partial_.size() < kLongestLine) {
      partial_ += c;
      echo += board.Echoed(std::string_view(&c, 1));
    }
  }
  return echo;
}

}  // namespace lw::call
