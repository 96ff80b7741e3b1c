#include "terminal/curses_screen.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <string>
#include <string_view>
#include <utility>

#include "host/enlarge_notice.h"
#include "platform/cp437.h"
#include "terminal/glyphs.h"

namespace lw {

namespace {

// The terminal's own line drawing for the characters that have it, by the
// VT100 letter that selects each symbol. Double lines become single ones;
// where the terminal has no line drawing at all, ncurses already stands in
// with + - | and the like.
constexpr std::pair<std::string_view, char> kLineDrawing[] = {
    {"\xb3\xba", 'x'},                  // vertical
    {"\xc4\xcd", 'q'},                  // horizontal
    {"\xda\xc9\xd5\xd6", 'l'},          // corners: top left
    {"\xbf\xbb\xb8\xb7", 'k'},          // top right
    {"\xc0\xc8\xd4\xd3", 'm'},          // bottom left
    {"\xd9\xbc\xbe\xbd", 'j'},          // bottom right
    {"\xc3\xcc\xc6\xc7", 't'},          // tees: to the right
    {"\xb4\xb9\xb5\xb6", 'u'},          // to the left
    {"\xc2\xcb\xd1\xd2", 'w'},          // down
    {"\xc1\xca\xcf\xd0", 'v'},          // up
    {"\xc5\xce\xd8\xd7", 'n'},          // crossings
    {"\xb0\xb1\xb2", 'a'},              // the three shades
    {"\xdb\xdc\xdd\xde\xdf\xfe", '0'},  // blocks
    {"\x10\x1a", '+'},                  // arrows and triangles: right
    {"\x11\x1b", ','},                  // left
    {"\x18\x1e", '-'},                  // up
    {"\x19\x1f", '.'},                  // down
    {"\x04", '`'},                      // diamond
    {"\x07\xf9", '~'},                  // bullets
    {"\x9c", '}'},                      // pound sign
    {"\xe3", '{'},                      // pi
    {"\xf1", 'g'},                      // plus-minus
    {"\xf2", 'z'},                      // greater or equal
    {"\xf3", 'y'},                      // less or equal
    {"\xf8", 'f'},                      // degree
};

chtype LineDrawing(int code) {
  for (const auto& [codes, letter] : kLineDrawing) {
    if (codes.find(static_cast<char>(code)) != std::string_view::npos) {
      return NCURSES_ACS(letter);
    }
  }
  return 0;
}

}  // namespace

CursesScreen::CursesScreen(SCREEN* screen, Characters characters, Colour colour)
    : screen_(screen), utf8_(characters == Characters::kUnicode) {
  set_term(screen_);
  cbreak();
  noecho();
  nonl();
  // With flow control on, Ctrl-S stops every output (the clock with it) and
  // the program looks dead; the quit character (Ctrl-\) kills it. The PC had
  // neither key: both arrive as keys that no question takes. endwin puts the
  // shell's modes back.
  termios modes{};
  if (tcgetattr(STDOUT_FILENO, &modes) == 0 &&
      ((modes.c_iflag & IXON) != 0 || modes.c_cc[VQUIT] != _POSIX_VDISABLE)) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    tcsetattr(STDOUT_FILENO, TCSANOW, &modes);
    def_prog_mode();
  }
  intrflush(stdscr, FALSE);
  // The keys are read straight from standard input; ncurses must neither
  // read them nor cut a refresh short because some are waiting.
  typeahead(-1);
  if (colour == Colour::kWhereAble && has_colors() && start_color() == OK) {
    colors_ = COLORS;
    pairs_ = ColorPairs(COLOR_PAIRS);
  }
  glyphs_ = MakeGlyphs(characters);
  Invalidate();
}

CursesScreen::~CursesScreen() {
  if (!isendwin()) endwin();
  delscreen(screen_);
}

std::array<CursesScreen::Glyph, kCodePageSize> CursesScreen::MakeGlyphs(Characters characters) {
  std::array<Glyph, kCodePageSize> glyphs;
  for (int code = 0; code < kCodePageSize; ++code) {
    Glyph& glyph = glyphs[static_cast<unsigned>(code)];
    auto wide = static_cast<wchar_t>(Cp437ToUnicode()[static_cast<unsigned>(code)]);
    if (characters == Characters::kUnicode && wcwidth(wide) == 1) {
      glyph.wide = wide;
    } else {
      chtype line = LineDrawing(code);
      glyph.narrow = line != 0 ? line : static_cast<chtype>(AsciiLookAlike(code));
    }
  }
  return glyphs;
}

void CursesScreen::Show(const Video& video, const Console& console) {
  if (!fits_) return;
  const auto& cells = video.cells();
  for (int i = 0; i < Video::kCells; ++i) {
    if (frame_.Changed(video, i)) DrawCell(i, cells[static_cast<unsigned>(i)]);
  }
  frame_.Sent(video);
  ShowCursor(console);
  refresh();
}

void CursesScreen::DrawCell(int index, uint16_t cell) {
  int row = index / Video::kCols;
  int col = index % Video::kCols;
  CellLook look = LookOf(Video::AttrOf(cell), colors_);
  attr_t attrs =
      (look.bold ? A_BOLD : 0) | (look.blink ? A_BLINK : 0) | (look.reverse ? A_REVERSE : 0);
  short pair = 0;
  if (colors_ >= kEightColors) {
    ColorPairs::Slot slot = pairs_.For(look.foreground, look.background);
    if (slot.isNew) {
      init_pair(static_cast<short>(slot.pair), static_cast<short>(look.foreground),
                static_cast<short>(look.background));
    }
    pair = static_cast<short>(slot.pair);
  }
  const Glyph& glyph = glyphs_[static_cast<unsigned>(Video::CharOf(cell))];
  if (glyph.wide != 0) {
    wchar_t text[2] = {glyph.wide, L'\0'};
    cchar_t shown;
    setcchar(&shown, text, attrs, pair, nullptr);
    mvadd_wch(row, col, &shown);
  } else {
    mvaddch(row, col, glyph.narrow | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
  }
}

void CursesScreen::ShowCursor(const Console& console) {
  SentFrame::CursorPlace place = frame_.PlaceCursor(console);
  bool visible = console.cursorVisible;
  if (visible) {
    leaveok(stdscr, FALSE);
    move(place.row - 1, place.col - 1);
  } else {
    leaveok(stdscr, TRUE);
  }
  if (frame_.CursorSwitch(visible)) curs_set(visible ? 1 : 0);
}

bool CursesScreen::Resize(int rows, int cols) {
  resize_term(rows, cols);
  fits_ = rows >= Video::kRows && cols >= Video::kCols;
  erase();
  Invalidate();
  if (!fits_) {
    attrset(A_NORMAL);
    int row = 0;
    for (const std::string& line : EnlargeNotice("terminal", cols, rows)) {
      mvaddnstr(row++, 0, line.c_str(), std::max(cols, 1));
    }
    curs_set(0);
    frame_.CursorHidden();
    refresh();
  }
  return fits_;
}

void CursesScreen::Invalidate() {
  frame_.Invalidate();
  clearok(curscr, TRUE);
}

void CursesScreen::Restore() {
  if (!isendwin()) reset_prog_mode();
  Invalidate();
}

void CursesScreen::Beep() {
  beep();
}

void CursesScreen::ConsoleTone(int hz, int milliseconds) {
  // The console takes pitch and length when the bell rings, and the sound
  // plays on after the defaults are back. Everything curses has to send goes
  // first, then the whole tone in one write, so nothing comes between.
  refresh();
  std::fflush(stdout);
  // The Linux console's own sequences: the bell's pitch (10) and length (11),
  // each back to its default when given no number.
  constexpr std::string_view kBellPitch = "\x1b[10";
  constexpr std::string_view kBellLength = "\x1b[11";
  std::string tone = std::string(kBellPitch) + ";" + std::to_string(hz) + "]" +
                     std::string(kBellLength) + ";" + std::to_string(milliseconds) + "]\a" +
                     std::string(kBellPitch) + "]" + std::string(kBellLength) + "]";
  for (std::string_view left = tone; !left.empty();) {
    ssize_t n = ::write(STDOUT_FILENO, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a terminal that takes no output has no speaker either
    left.remove_prefix(static_cast<size_t>(n));
  }
}

void CursesScreen::Leave() {
  if (!isendwin()) endwin();
}

}  // namespace lw
