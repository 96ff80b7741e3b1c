#include "terminal/frame_text.h"

#include "platform/cp437.h"
#include "terminal/colors.h"
#include "terminal/glyphs.h"

namespace lw {

namespace {

// The colour parameters of SGR: a colour's number added to its range's first.
constexpr int kSgrForeground = 30;
constexpr int kSgrBrightForeground = 90;
constexpr int kSgrBackground = 40;

std::string Sgr(int attribute, int colors) {
  CellLook look = LookOf(attribute, colors);
  std::string sgr = "\x1b[0";
  if (colors >= kEightColors) {
    int fg = look.foreground;
    sgr += ';' + std::to_string(fg < kEightColors ? kSgrForeground + fg
                                                  : kSgrBrightForeground + fg - kEightColors);
    sgr += ';' + std::to_string(kSgrBackground + look.background);
  }
  if (look.bold) sgr += ";1";
  if (look.blink) sgr += ";5";
  if (look.reverse) sgr += ";7";
  return sgr + 'm';
}

}  // namespace

std::string FrameText(const Video& video, const FrameStyle& style) {
  std::string text;
  for (int row = 1; row <= Video::kRows; ++row) {
    // No attribute is -1, so each row's first cell sets its colours.
    int shown = -1;
    for (int col = 1; col <= Video::kCols; ++col) {
      int attribute = video.AttrAt(row, col);
      if (style.escapes && attribute != shown) {
        text += Sgr(attribute, style.colors);
        shown = attribute;
      }
      int code = video.CharAt(row, col);
      if (style.utf8) {
        AppendUtf8(text, Cp437ToUnicode()[static_cast<unsigned>(code)]);
      } else {
        text += AsciiLookAlike(code);
      }
    }
    if (style.escapes) text += "\x1b[0m";
    text += '\n';
  }
  return text;
}

std::string LastScreenText(const Video& video, const FrameStyle& style, int cursorRow,
                           std::string_view cursorUp) {
  // No cell shows as a line feed, so each one in the frame ends a row.
  std::string frame = FrameText(video, style);
  frame.pop_back();
  std::string text;
  for (char c : frame) {
    if (c == '\n') text += '\r';
    text += c;
  }
  // The cursor stands on the last row now, still in its last column.
  int up = Video::kRows - 1 - cursorRow;
  // Cursor row 10 gives 14 moves, from row 25 to 11; row 24 needs only the CR; row 25 gives -1 and
  // takes a new line.
  if (up < 0 || (up > 0 && cursorUp.empty())) return text + "\r\n";
  text += '\r';
  for (int i = 0; i < up; ++i) text += cursorUp;
  return text;
}

}  // namespace lw
