#pragma once

#include <string>
#include <string_view>
#include <vector>

// How a board of the family reads a typed line: answers stacked with blanks
// or ";" between them, commands and letters in any case.
namespace lw::run {

inline std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The pieces of `text` between any of `separators`, empty ones left out.
inline std::vector<std::string> Split(std::string_view text, std::string_view separators) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (separators.find(c) != std::string_view::npos) {
      if (!piece.empty()) pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

// The answers of one line; "|" (Enter) ends a line too.
inline std::vector<std::string> Tokens(std::string_view line) {
  return Split(line, " ;|\t");
}

inline bool IsDirectory(std::string_view answer) {
  std::string upper = Upper(answer);
  if (upper == "U" || upper == "A") return true;
  if (upper.empty() || upper.size() > 2) return false;
  int n = 0;
  for (char c : upper) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12;
}

// "S" (since the newest file date already shown) or mmddyy.
inline bool IsDate(std::string_view answer) {
  if (Upper(answer) == "S") return true;
  if (answer.size() != 6) return false;
  for (char c : answer) {
    if (c < '0' || c > '9') return false;
  }
  int month = (answer[0] - '0') * 10 + (answer[1] - '0');
  int day = (answer[2] - '0') * 10 + (answer[3] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace lw::run
