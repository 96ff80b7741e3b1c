/*
 * Reads a line key by key with its echo on the console, and cuts the first field out of such a
 * line. Text and echo keep in step, one character to one cell, so each deletion takes one from
 * both, even after the line has wrapped.
 */
#include "platform/line_editor.h"

namespace lw {

namespace {

// Steps the cursor back over the last echoed character and blanks it.
void EraseLast(Console& console) {
  int row = console.row();
  int col = console.col() - 1;
  // Below 1 the cursor stood at the start of a row, so the last character is in column 80 of the
  // row above.
  if (col < 1) {
    if (row <= 1) return;
    --row;
    col = Video::kCols;
  }
  console.Locate(row, col);
  console.PrintChar(' ');
  // Printing the blank moved the cursor on, so it is set back for the next character.
  console.Locate(row, col);
}

}  // namespace

std::string ReadLine(Pc& pc, std::string_view prompt, Echo echo) {
  Console& console = pc.console;
  console.Print(prompt);
  console.Print("? ");
  std::string line;
  console.cursorVisible = true;
  for (;;) {
    Key key = pc.ReadKey();
    if (key == kEnter) break;
    if (key == kBackspace || key == kLeftArrow) {
      if (!line.empty()) {
        line.pop_back();
        EraseLast(console);
      }
    } else if (key == kEscape) {
      while (!line.empty()) {
        line.pop_back();
        EraseLast(console);
      }
    } else if (IsPrintable(key) && line.size() < kMaxLineLength) {
      line += static_cast<char>(key);
      console.PrintChar(echo == Echo::kAsterisks ? '*' : key);
    }
  }
  console.cursorVisible = false;
  console.NewLine();
  return line;
}

std::string CutField(std::string_view line) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  // "a,b",c gives a,b since the quotes shield the comma; without quotes a,b gives a.
  if (line.front() == '"') {
    line.remove_prefix(1);
    return std::string(line.substr(0, line.find('"')));
  }
  return std::string(line.substr(0, line.find(',')));
}

}  // namespace lw
