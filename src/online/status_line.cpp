/*
 * Builds the row as a list of coloured pieces, then either joins them into plain text or paints
 * them cell by cell. Both ways start from the same list, so the text and the screen agree. The
 * list is made with the full address first and, when that runs past 80 columns, again with a
 * shortened one.
 */
#include "online/status_line.h"

#include <algorithm>
#include <vector>

#include "platform/colors.h"

namespace lw::online {

namespace {

constexpr int kRow = Video::kRows;
constexpr char kBar = static_cast<char>(179);
constexpr int kLabel = kLightGreen;    // as the title's bottom line
constexpr int kValue = kYellow;        // as the clock's time
constexpr int kBarColour = kLightRed;  // as the clock's labels

struct Piece {
  std::string text;
  int colour;
};

constexpr size_t kAddressLeast = 9;

std::vector<Piece> Pieces(const Status& status, const std::string& address) {
  std::vector<Piece> pieces;
  auto field = [&](std::vector<Piece> parts) {
    // The bar goes in front of a field and not behind it, so a field that is left out leaves no
    // stray bar.
    if (!pieces.empty()) pieces.push_back({std::string(" ") + kBar + " ", kBarColour});
    for (Piece& part : parts) pieces.push_back(std::move(part));
  };
  field({{"Alt-Z", kValue}, {" for Help", kLabel}});
  field({{"ANSI", kLabel}});
  field({{address, kValue}});
  if (status.offline.empty()) {
    // The first seven characters, "Online ", are dropped because the label is a piece of its own
    // in another colour.
    field({{"Online ", kLabel}, {OnlineTime(status.online).substr(7), kValue}});
  } else {
    field({{status.offline, kValue}});
  }
  if (status.capturing) field({{"Capture", kValue}});
  if (!status.note.empty()) {
    field({{status.note, kValue}});
  } else if (!status.script.empty()) {
    field(
        {{status.script, kValue}, {" line ", kLabel}, {std::to_string(status.scriptLine), kValue}});
  }
  return pieces;
}

// A long address gives way to what the call is doing: it is cut at its end
// until the line fits, never below nine characters.
std::vector<Piece> Pieces(const Status& status) {
  std::vector<Piece> pieces = Pieces(status, status.address);
  size_t length = 0;
  for (const Piece& piece : pieces) length += piece.text.size();
  const size_t room = Video::kCols;
  if (length <= room || status.address.size() <= kAddressLeast) return pieces;
  // For a line of 90 with an address of 20, cut is min(10, 11) = 10: nine characters stay, the ~
  // makes ten, and the line is exactly 80. At the limit eight characters and the ~ make nine.
  const size_t cut = std::min(length - room, status.address.size() - kAddressLeast);
  return Pieces(status, status.address.substr(0, status.address.size() - cut - 1) + "~");
}

}  // namespace

std::string OnlineTime(std::chrono::seconds online) {
  const long long total = online.count() < 0 ? 0 : online.count();
  std::string minutes = std::to_string(total / 60);
  if (minutes.size() < 2) minutes = "0" + minutes;
  std::string seconds = std::to_string(total % 60);
  if (seconds.size() < 2) seconds = "0" + seconds;
  return "Online " + minutes + ":" + seconds;
}

std::string StatusText(const Status& status) {
  std::string text;
  for (const Piece& piece : Pieces(status)) text += piece.text;
  text.resize(Video::kCols, ' ');
  return text;
}

void DrawStatusLine(Video& video, const Status& status) {
  int col = 1;
  for (const Piece& piece : Pieces(status)) {
    for (char c : piece.text) {
      // Only the address is shortened, so a long note or script name can still pass column 80;
      // what is left over is dropped.
      if (col > Video::kCols) return;
      video.Set(kRow, col++, static_cast<unsigned char>(c), piece.colour);
    }
  }
  while (col <= Video::kCols) video.Set(kRow, col++, ' ', kLabel);
}

}  // namespace lw::online
