/*
 * Builds the notice from unbreakable pieces, the two sizes among them, and wraps these greedily to
 * the width. Too many lines bring a shorter wording, and what still does not fit is cut from the
 * end.
 */
#include "host/enlarge_notice.h"

#include <algorithm>
#include <sstream>

namespace lw {

namespace {

// The pieces of a text that a line may end between.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Greedy wrapping; a piece wider than the line is cut.
std::vector<std::string> Wrap(const std::vector<std::string>& pieces, size_t width) {
  std::vector<std::string> lines;
  for (const std::string& piece : pieces) {
    if (!lines.empty() && lines.back().size() + 1 + piece.size() <= width) {
      lines.back() += " " + piece;
    } else {
      lines.push_back(piece.substr(0, width));
    }
  }
  return lines;
}

}  // namespace

std::vector<std::string> EnlargeNotice(std::string_view display, int cols, int rows) {
  // At least 1, since a negative number would turn into a huge size_t; the text still gives the
  // size as passed in.
  const size_t width = static_cast<size_t>(std::max(cols, 1));
  const size_t height = static_cast<size_t>(std::max(rows, 1));
  const std::string wanted = "80 x 25";
  const std::string now = "(now " + std::to_string(cols) + " x " + std::to_string(rows) + ").";

  std::vector<std::string> pieces = Words("Please enlarge the " + std::string(display) + " to");
  pieces.push_back(wanted);
  pieces.push_back(now);
  std::vector<std::string> lines = Wrap(pieces, width);
  // At 20 x 2 the full text takes three lines, while this one fits in two: "Enlarge to 80 x 25"
  // and "(now 20 x 2).".
  if (lines.size() > height) lines = Wrap({"Enlarge", "to", wanted, now}, width);
  if (lines.size() > height) lines.resize(height);
  return lines;
}

}  // namespace lw
