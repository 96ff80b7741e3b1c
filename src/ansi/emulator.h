#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video.h"

namespace lw::ansi {

// The board's side of the PC screen: what a board sends, drawn into rows 1 to
// kBoardRows of video memory as ANSI.SYS drew it. Row 25 is never touched: it
// is the status line's. A byte-fed state machine: bytes may be split between
// feeds anywhere, and nothing here knows where they came from.
class Emulator {
 public:
  static constexpr int kBoardRows = Video::kRows - 1;
  using Row = std::array<uint16_t, Video::kCols>;

  explicit Emulator(Video& video);

  // Draws what came from the board.
  void Feed(std::string_view bytes);
  // What the board asked to be told back (ESC[6n: where the cursor is),
  // to be sent to it; taken once.
  std::string TakeReply();
  // How many BELs came since the last call.
  int TakeBells();
  // The rows that scrolled off the top since the last call, oldest first.
  std::vector<Row> TakeScrolledOff();
  // Clears the board's rows and homes the cursor, as FF does.
  void Clear();

  // The cursor, 1-based, always on the board's rows.
  int CursorRow() const;
  int CursorCol() const;
  // The attribute the next character is drawn in.
  int Attribute() const;
};

// What of the board's bytes is text as the screen shows it: every escape
// sequence left out whole, NUL dropped, every other byte kept. Byte-fed like
// the emulator; a wait compares against this, and a capture keeps it.
class ShownText {
 public:
  std::string Feed(std::string_view bytes);
};

}  // namespace lw::ansi
