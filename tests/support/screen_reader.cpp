/*
 * Turns screen cells into plain strings, with rows and columns counted from 1.
 */
#include "support/screen_reader.h"

namespace lw::test {

std::string RowText(const Video& video, int row) {
  return TextAt(video, row, 1, Video::kCols);
}

std::string TextAt(const Video& video, int row, int col, int length) {
  std::string text;
  for (int c = col; c < col + length; ++c) text += static_cast<char>(video.CharAt(row, c));
  return text;
}

std::string ScreenDump(const Video& video) {
  std::string dump;
  for (int row = 1; row <= Video::kRows; ++row) {
    std::string text = RowText(video, row);
    // On a blank row the search returns npos, and npos + 1 wraps to 0, so the whole row goes.
    text.erase(text.find_last_not_of(' ') + 1);
    dump += text;
    dump += '\n';
  }
  return dump;
}

}  // namespace lw::test
