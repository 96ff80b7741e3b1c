#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"

// The caller's keys as the practice board's keyboard takes them: each key
// echoed as it comes, as the board itself echoes what is typed (dots in the
// password), Backspace rubbing out, a line handed to the board at Enter.
// Telnet ends a line with CR LF or CR NUL; a lone LF is Enter too.
namespace lw::call {

class BoardKeyboard {
 public:
  // The longest line the keyboard keeps; keys beyond it are not taken, so
  // that a caller who never presses Enter cannot fill the board's memory.
  static constexpr size_t kLongestLine = 256;

  // What to echo for `keys` on `board`; `lines` gets each finished line,
  // with its CR.
  std::string Take(std::string_view keys, const board::Board& board,
                   std::vector<std::string>& lines);

  // The line end was read; what follows it is no part of the keyboard's.
  void DropLineEnd() { afterCr_ = false; }

 private:
  std::string partial_;
  bool afterCr_ = false;
};

}  // namespace lw::call
