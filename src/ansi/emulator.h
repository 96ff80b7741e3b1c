#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ansi/escapes.h"
#include "platform/video.h"

namespace lw::ansi {

// The board's side of the PC screen: what a board sends, drawn into rows 1 to
// kBoardRows of video memory as ANSI.SYS drew it. Row 25 is never touched: it
// is the status line's. A byte-fed state machine: bytes may be split between
// feeds anywhere, and nothing here knows where they came from.
//
// What it draws:
// - Every byte that is not a control below and not part of an escape sequence
//   is a code page 437 character, drawn as it stands in the current attribute
//   (the control bytes it does not act on, among 1 to 31, and 127 show their
//   glyphs).
// - A character drawn in column 80 leaves the cursor there; the next
//   character goes to column 1 of the next row (scrolling at row 24). Any
//   move, CR, LF, BS or TAB in between cancels that wrap.
// - CR column 1; LF one row down, scrolling rows 1 to 24 up at row 24; BS one
//   column left, never past column 1; TAB to the next multiple of 8 columns,
//   at most column 80; FF clears and homes; BEL is counted; NUL is nothing.
// - ESC [ n A/B/C/D up, down, right, left (n 1 when missing or 0); ESC [ r;c H
//   or f, ESC [ c G, ESC [ r d place the cursor; all stop at the screen's edge.
// - ESC [ J/K with 0 (or none), 1 or 2: to the end, from the start, all of the
//   screen or the line; ESC [ 2 J also homes the cursor. ESC [ n L / M insert
//   or delete n lines at the cursor's row, rows 1 to 24 only. Cleared cells
//   are blanks in the current attribute's background and light grey.
// - ESC [ s / u save and restore the cursor; ESC [ 6 n is answered with
//   ESC [ row ; col R, 1-based, for TakeReply.
// - ESC [ ... m: 0 resets, 1 bright, 5 blink, 7 reverse, 8 concealed, 22 25
//   27 28 undo them, 30-37 and 40-47 the ANSI colours in the PC's order, 39
//   and 49 the default light grey on black; 38 and 48 are read over with
//   their colour, other numbers ignored.
// - Any other sequence is swallowed whole, never shown (see EscapeGrammar).
class Emulator {
 public:
  static constexpr int kBoardRows = Video::kRows - 1;
  using Row = std::array<uint16_t, Video::kCols>;
  // The most rows TakeScrolledOff keeps between two calls: the newest.
  static constexpr size_t kScrolledOffKept = 500;
  // The most reply bytes kept between two calls of TakeReply; a board that
  // asks more often than it is answered goes unanswered for the rest.
  static constexpr size_t kReplyKept = 1024;

  // Starts with the cursor at home, light grey on black; video memory is
  // left as it is until the board draws.
  explicit Emulator(Video& video);

  // Draws what came from the board.
  void Feed(std::string_view bytes);
  // What the board asked to be told back (ESC[6n: where the cursor is),
  // to be sent to it; taken once.
  std::string TakeReply();
  // How many BELs came since the last call.
  int TakeBells();
  // The rows that scrolled off the top since the last call, oldest first
  // (at most the newest kScrolledOffKept).
  std::vector<Row> TakeScrolledOff();
  // Clears the board's rows and homes the cursor, as FF does.
  void Clear();

  // The cursor, 1-based, always on the board's rows.
  int CursorRow() const { return row_; }
  int CursorCol() const { return col_; }
  // The attribute the next character is drawn in.
  int Attribute() const { return attr_; }

 private:
  void DrawText(const unsigned char* text, size_t length);
  void Control(unsigned char byte);
  void Sequence();
  void Graphics();
  void LineFeed();
  void ScrollUp();
  void MoveTo(int row, int col);
  void Blank(int row, int col, int count);
  void ShiftRows(int from, int to, int count);
  void UpdateAttribute();
  uint16_t BlankCell() const;

  Video& video_;
  EscapeGrammar grammar_;
  int row_ = 1;
  int col_ = 1;
  // A character was drawn in column 80 and the cursor has not moved since.
  bool wrapPending_ = false;
  int savedRow_ = 1;
  int savedCol_ = 1;

  // The graphic rendition as the board set it, in the PC's colour numbers.
  int foreground_ = 7;
  int background_ = 0;
  bool bright_ = false;
  bool blink_ = false;
  bool reverse_ = false;
  bool concealed_ = false;
  int attr_ = 7;

  std::string reply_;
  bool replyFull_ = false;
  int bells_ = 0;
  // A ring of the rows scrolled off, allocated once.
  std::vector<Row> scrolledOff_;
  size_t scrolledStart_ = 0;
  size_t scrolledCount_ = 0;
};

// What of the board's bytes is text as the screen shows it: every escape
// sequence left out whole, NUL dropped, every other byte kept. Byte-fed like
// the emulator; a wait compares against this, and a capture keeps it.
class ShownText {
 public:
  std::string Feed(std::string_view bytes);

 private:
  EscapeGrammar grammar_;
};

}  // namespace lw::ansi
