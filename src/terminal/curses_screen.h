#pragma once

#include <curses.h>

#include <array>
#include <cstdint>

#include "host/sent_frame.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/video.h"
#include "terminal/colors.h"

namespace lw {

// The terminal as ncurses drives it: the PC screen at its top left, drawn
// cell by cell. It remembers the frame it last sent and hands ncurses only the
// cells that changed since; ncurses then sends the least output it can.
class CursesScreen {
 public:
  // How the PC's characters are drawn.
  enum class Characters {
    kUnicode,  // the terminal takes UTF-8
    kAscii,    // look-alikes and the terminal's own line drawing
  };
  enum class Colour {
    kWhereAble,  // as many colours as the terminal has
    kRefused,    // as on a terminal that has none, whatever this one has
  };

  // `screen` comes from newterm; this object ends it.
  CursesScreen(SCREEN* screen, Characters characters, Colour colour = Colour::kWhereAble);
  ~CursesScreen();
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  // Sends the cells that changed and places the cursor.
  void Show(const Video& video, const Console& console);
  // Takes the terminal's new size. While it is smaller than the PC screen a
  // notice says so and Show does nothing; once it is large enough again the
  // whole screen is drawn afresh. Returns whether it fits.
  bool Resize(int rows, int cols);
  bool fits() const { return fits_; }
  // Draws everything again at the next Show: the terminal's contents are not
  // to be trusted (after a suspension).
  void Invalidate();
  // After the process was stopped and continued: the terminal's modes and
  // contents may have been changed meanwhile.
  void Restore();
  void Beep();
  // The Linux console's bell at a pitch and for a length of its own; the
  // console's defaults are set again at once, for the bells of other programs.
  void ConsoleTone(int hz, int milliseconds);
  // Out of curses mode with the terminal as the shell had it. The next Show
  // comes back.
  void Leave();

  // The frame last sent, cursor aside: what the terminal shows.
  const Video& shown() const { return frame_.cells(); }
  // The row of the program's cursor at the last showing, hidden or not.
  int cursorRow() const { return frame_.cursorRow(); }
  int colors() const { return colors_; }
  bool utf8() const { return utf8_; }

 private:
  struct Glyph {
    wchar_t wide = 0;     // drawn as this wide character when not 0
    chtype narrow = ' ';  // else as this character or line-drawing symbol
  };
  static std::array<Glyph, kCodePageSize> MakeGlyphs(Characters characters);
  void DrawCell(int index, uint16_t cell);
  void ShowCursor(const Console& console);

  SCREEN* screen_;
  bool utf8_;
  int colors_ = 0;
  ColorPairs pairs_;
  std::array<Glyph, kCodePageSize> glyphs_;
  SentFrame frame_;
  bool fits_ = true;
};

}  // namespace lw
