// The board's screen under libFuzzer: any bytes from a board, cut into reads
// anywhere. The first byte says how many of the bytes after it give the
// reads' lengths (its low four bits, none to fifteen); each of those is a
// length less one, used in turn over the rest of the input, which is what
// the board sent.
//
// What must hold, besides no crash:
// - after every read the cursor is on the board's rows (1 to 24) and
//   columns (1 to 80), and the status line (row 25) is as it was;
// - the reads' sizes do not matter: the same bytes in one read give the
//   same screen, cursor, attribute, replies, bells and rows scrolled off,
//   and the same shown text;
// - every reply is a well-formed cursor report of a cell on the board, and
//   the kept replies and rows never pass their bounds;
// - the shown text is never longer than what came.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ansi/emulator.h"

namespace {

using lw::Video;
using lw::ansi::Emulator;
using lw::ansi::ShownText;

[[noreturn]] void Fail() {
  __builtin_trap();
}
void Check(bool holds) {
  if (!holds) Fail();
}

constexpr uint16_t kStatusCell = Video::MakeCell(0xB1, 0x4F);

struct Screen {
  Video video;
  Emulator emulator{video};
  ShownText text;
  std::string shown;
  std::string replies;
  int bells = 0;
  std::vector<Emulator::Row> scrolledOff;

  Screen() {
    for (int c = 1; c <= Video::kCols; ++c) video.Put(Video::IndexOf(Video::kRows, c), kStatusCell);
  }

  void Read(std::string_view bytes) {
    emulator.Feed(bytes);
    std::string piece = text.Feed(bytes);
    Check(piece.size() <= bytes.size());
    shown += piece;
    Check(emulator.CursorRow() >= 1 && emulator.CursorRow() <= Emulator::kBoardRows);
    Check(emulator.CursorCol() >= 1 && emulator.CursorCol() <= Video::kCols);
    Check(emulator.Attribute() >= 0 && emulator.Attribute() <= 0xFF);
    for (int c = 1; c <= Video::kCols; ++c) Check(video.At(Video::kRows, c) == kStatusCell);
    std::string reply = emulator.TakeReply();
    Check(reply.size() <= Emulator::kReplyKept);
    CheckReports(reply);
    replies += reply;
    bells += emulator.TakeBells();
    std::vector<Emulator::Row> off = emulator.TakeScrolledOff();
    Check(off.size() <= Emulator::kScrolledOffKept);
    scrolledOff.insert(scrolledOff.end(), off.begin(), off.end());
  }

  // ESC [ row ; col R, again and again, each naming a cell of the board.
  static void CheckReports(std::string_view reply) {
    while (!reply.empty()) {
      Check(reply.size() >= 6 && reply.substr(0, 2) == "\x1b[");
      size_t semicolon = reply.find(';');
      size_t end = reply.find('R');
      Check(semicolon != std::string_view::npos && end != std::string_view::npos &&
            semicolon < end);
      int row = std::stoi(std::string(reply.substr(2, semicolon - 2)));
      int col = std::stoi(std::string(reply.substr(semicolon + 1, end - semicolon - 1)));
      Check(row >= 1 && row <= Emulator::kBoardRows && col >= 1 && col <= Video::kCols);
      reply.remove_prefix(end + 1);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t lengths = data[0] & 15u;
  if (lengths > size - 1) lengths = size - 1;
  const uint8_t* cuts = data + 1;
  std::string_view board(reinterpret_cast<const char*>(data + 1 + lengths), size - 1 - lengths);

  Screen inReads;
  size_t at = 0;
  for (size_t n = 0; at < board.size(); ++n) {
    size_t length = lengths == 0 ? board.size() : cuts[n % lengths] + 1u;
    std::string_view read = board.substr(at, length);
    inReads.Read(read);
    at += read.size();
  }

  Screen whole;
  whole.Read(board);
  Check(inReads.video.cells() == whole.video.cells());
  Check(inReads.emulator.CursorRow() == whole.emulator.CursorRow());
  Check(inReads.emulator.CursorCol() == whole.emulator.CursorCol());
  Check(inReads.emulator.Attribute() == whole.emulator.Attribute());
  Check(inReads.bells == whole.bells);
  Check(inReads.shown == whole.shown);
  // The rows kept at a time are bounded, so only a run whose reads were all
  // taken can match the newest rows of one big read.
  size_t keep = whole.scrolledOff.size();
  Check(inReads.scrolledOff.size() >= keep);
  for (size_t k = 0; k < keep; ++k) {
    Check(inReads.scrolledOff[inReads.scrolledOff.size() - keep + k] == whole.scrolledOff[k]);
  }
  // Replies are capped per take: the one read's are the first of the reads'.
  Check(inReads.replies.compare(0, whole.replies.size(), whole.replies) == 0);
  if (inReads.replies.size() <= Emulator::kReplyKept) Check(inReads.replies == whole.replies);
  return 0;
}
