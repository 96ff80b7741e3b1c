/*
 * Turns the bytes a board sends into character cells in video memory and cursor moves. Feed gives
 * runs of plain characters straight to DrawText and passes the rest through the escape grammar,
 * whose steps lead to Control or Sequence. These share the cursor, the pending wrap and the
 * current attribute, which Graphics rebuilds from the rendition flags. Rows pushed off the top,
 * answers to cursor questions and bells pile up within fixed limits until the Take methods collect
 * them.
 */
#include "ansi/emulator.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace lw::ansi {

namespace {

constexpr int kCols = Video::kCols;
constexpr int kRows = Emulator::kBoardRows;

// ANSI numbers its colours black, red, green, yellow, blue, magenta, cyan,
// white; the PC black, blue, green, cyan, red, magenta, brown, light grey.
constexpr std::array<int, 8> kPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

// The bytes the screen acts on rather than draws: everything else in a run
// of text goes straight to video memory.
constexpr std::array<bool, 256> kActedOn = [] {
  std::array<bool, 256> acted{};
  // ESC and NUL must be in this set: a run has to stop at them so that the grammar sees them and
  // not the screen.
  for (int b : {0x00, 0x07, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x1B})
    acted[static_cast<unsigned>(b)] = true;
  return acted;
}();

int AtLeastOne(int n) {
  return n < 1 ? 1 : n;
}

}  // namespace

Emulator::Emulator(Video& video) : video_(video), scrolledOff_(kScrolledOffKept) {
  reply_.reserve(kReplyKept);
}

void Emulator::Feed(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  size_t i = 0;
  while (i < size) {
    // The short cut holds only outside a sequence; inside one, letters and digits belong to the
    // grammar. An empty run falls through, so each pass takes at least one byte.
    if (grammar_.InText()) {
      size_t end = i;
      while (end < size && !kActedOn[data[end]]) ++end;
      if (end > i) {
        DrawText(data + i, end - i);
        i = end;
        continue;
      }
    }
    unsigned char byte = data[i++];
    switch (grammar_.Take(byte)) {
      case EscapeGrammar::Step::kText:
        Control(byte);
        break;
      case EscapeGrammar::Step::kControl:
        Sequence();
        break;
      case EscapeGrammar::Step::kHeld:
      case EscapeGrammar::Step::kSequence:
        break;
    }
  }
}

void Emulator::DrawText(const unsigned char* text, size_t length) {
  uint16_t* cells = video_.cells().data();
  const auto attr = static_cast<uint16_t>(attr_ << 8);
  while (length > 0) {
    // The wrap waits for the next character, so filling the last cell of the bottom row does not
    // scroll the screen yet.
    if (wrapPending_) {
      wrapPending_ = false;
      col_ = 1;
      LineFeed();
    }
    // With 80 columns and the cursor in column 78 there is room for 3: five characters put 3 here,
    // set the pending wrap, and the next pass puts 2 on the following row.
    size_t room = static_cast<size_t>(kCols - col_ + 1);
    size_t run = std::min(length, room);
    uint16_t* cell = cells + Video::IndexOf(row_, col_);
    for (size_t k = 0; k < run; ++k) cell[k] = static_cast<uint16_t>(text[k] | attr);
    text += run;
    length -= run;
    if (run == room) {
      col_ = kCols;
      wrapPending_ = true;
    } else {
      col_ += static_cast<int>(run);
    }
  }
}

void Emulator::Control(unsigned char byte) {
  switch (byte) {
    case 0x07:
      if (bells_ < INT_MAX) ++bells_;
      return;
    case 0x08:
      MoveTo(row_, col_ - 1);
      return;
    case 0x09:
      // Column 1 gives 0 / 8 * 8 + 9 = 9 and column 9 gives 17; column 75 gives 81, which is held
      // at the last column.
      MoveTo(row_, std::min(kCols, (col_ - 1) / 8 * 8 + 9));
      return;
    case 0x0A:
      // The column stays as it is. A wrap left pending would send the next character down a second
      // row.
      wrapPending_ = false;
      LineFeed();
      return;
    case 0x0C:
      Clear();
      return;
    case 0x0D:
      MoveTo(row_, 1);
      return;
    default:
      // A byte above 127 that breaks off a sequence also ends up here, since the grammar hands it
      // back as text.
      DrawText(&byte, 1);
      return;
  }
}

void Emulator::Sequence() {
  // A sequence with a private mark or an intermediate is dropped before its final byte is read, as
  // the same letter means something else there.
  if (!grammar_.Plain()) return;
  const int first = grammar_.Param(0);
  switch (grammar_.Final()) {
    case 'A':
      MoveTo(row_ - AtLeastOne(first), col_);
      return;
    case 'B':
      MoveTo(row_ + AtLeastOne(first), col_);
      return;
    case 'C':
      MoveTo(row_, col_ + AtLeastOne(first));
      return;
    case 'D':
      MoveTo(row_, col_ - AtLeastOne(first));
      return;
    case 'H':
    case 'f':
      MoveTo(AtLeastOne(first), AtLeastOne(grammar_.Param(1)));
      return;
    case 'G':
      MoveTo(row_, AtLeastOne(first));
      return;
    case 'd':
      MoveTo(AtLeastOne(first), col_);
      return;
    case 'J':
      if (first == 0) {
        // The rows below the cursor's, plus the rest of its own row: at row 23, column 71 that is
        // 80 + 10 = 90 cells.
        Blank(row_, col_, (kRows - row_) * kCols + (kCols - col_ + 1));
      } else if (first == 1) {
        Blank(1, 1, (row_ - 1) * kCols + col_);
      } else if (first == 2) {
        Clear();
      }
      return;
    case 'K':
      if (first == 0) {
        Blank(row_, col_, kCols - col_ + 1);
      } else if (first == 1) {
        Blank(row_, 1, col_);
      } else if (first == 2) {
        Blank(row_, 1, kCols);
      }
      return;
    case 's':
      savedRow_ = row_;
      savedCol_ = col_;
      return;
    case 'u':
      MoveTo(savedRow_, savedCol_);
      return;
    case 'L': {
      // No more rows than there are from the cursor down: 9 asked for at row 20 of 24 become 5,
      // ShiftRows then has nothing to move, and rows 20 to 24 are blanked.
      int n = std::min(AtLeastOne(first), kRows - row_ + 1);
      ShiftRows(row_, row_ + n, kRows - row_ + 1 - n);
      for (int r = row_; r < row_ + n; ++r) Blank(r, 1, kCols);
      return;
    }
    case 'M': {
      int n = std::min(AtLeastOne(first), kRows - row_ + 1);
      ShiftRows(row_ + n, row_, kRows - row_ + 1 - n);
      for (int r = kRows - n + 1; r <= kRows; ++r) Blank(r, 1, kCols);
      return;
    }
    case 'm':
      Graphics();
      return;
    case 'n':
      if (first == 6 && grammar_.Count() == 1) {
        std::string answer = "\x1b[" + std::to_string(row_) + ';' + std::to_string(col_) + 'R';
        // Once one answer does not fit, none after it is kept either, so that
        // what is kept is always the board's first questions answered.
        if (!replyFull_ && reply_.size() + answer.size() <= kReplyKept) {
          reply_ += answer;
        } else {
          replyFull_ = true;
        }
      }
      return;
    default:
      return;
  }
}

void Emulator::Graphics() {
  // ESC [ m has no parameters but must reset like 0, so one round is run and Param(0) gives 0.
  const int count = std::max(1, grammar_.Count());
  for (int i = 0; i < count; ++i) {
    const int p = grammar_.Param(i);
    if (p >= 30 && p <= 37) {
      foreground_ = kPcColour[static_cast<unsigned>(p - 30)];
    } else if (p >= 40 && p <= 47) {
      background_ = kPcColour[static_cast<unsigned>(p - 40)];
    } else if (p == 38 || p == 48) {
      // An extended colour: 5 and an index, or 2 and red, green, blue.
      const int kind = grammar_.Param(i + 1);
      // Steps over the colour's own numbers: in 38;5;1 the 5 and the 1 would otherwise switch on
      // blink and bright.
      i += kind == 5 ? 2 : kind == 2 ? 4 : 0;
    } else {
      switch (p) {
        case 0:
          foreground_ = 7;
          background_ = 0;
          bright_ = blink_ = reverse_ = concealed_ = false;
          break;
        case 1:
          bright_ = true;
          break;
        case 5:
          blink_ = true;
          break;
        case 7:
          reverse_ = true;
          break;
        case 8:
          concealed_ = true;
          break;
        case 22:
          bright_ = false;
          break;
        case 25:
          blink_ = false;
          break;
        case 27:
          reverse_ = false;
          break;
        case 28:
          concealed_ = false;
          break;
        case 39:
          foreground_ = 7;
          break;
        case 49:
          background_ = 0;
          break;
        default:
          break;
      }
    }
  }
  UpdateAttribute();
}

void Emulator::UpdateAttribute() {
  int fore = foreground_;
  int back = background_;
  // The swap comes before the bright bit, so bright applies to whichever colour ends up in front:
  // the defaults reversed give 0x70, and 0x78 when bright. Concealed text takes the background's
  // colour without that bit.
  if (reverse_) std::swap(fore, back);
  int attr = concealed_ ? back : fore | (bright_ ? 8 : 0);
  attr |= back << 4;
  if (blink_) attr |= 0x80;
  attr_ = attr;
}

uint16_t Emulator::BlankCell() const {
  // Keeps the background bits and drops blink and the foreground: attribute 0x9E leaves blanks in
  // 0x17.
  return Video::Blank((attr_ & 0x70) | 0x07);
}

void Emulator::LineFeed() {
  if (row_ < kRows) {
    ++row_;
  } else {
    ScrollUp();
  }
}

void Emulator::ScrollUp() {
  auto& cells = video_.cells();
  // In a full ring this slot is the oldest row's: start 3 and count 500 give 503 % 500 = 3, so
  // that row is overwritten and the start moves on to 4.
  size_t slot = (scrolledStart_ + scrolledCount_) % kScrolledOffKept;
  if (scrolledCount_ == kScrolledOffKept) {
    scrolledStart_ = (scrolledStart_ + 1) % kScrolledOffKept;
  } else {
    ++scrolledCount_;
  }
  // The top row must be saved before ShiftRows writes row 2 over it.
  std::memcpy(scrolledOff_[slot].data(), cells.data(), sizeof(Row));
  ShiftRows(2, 1, kRows - 1);
  Blank(kRows, 1, kCols);
}

void Emulator::MoveTo(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  wrapPending_ = false;
}

// `count` cells from (row, col) on, row by row, within the board's rows.
void Emulator::Blank(int row, int col, int count) {
  int from = Video::IndexOf(row, col);
  int to = std::min(from + count, kRows * kCols);
  if (from < 0 || to <= from) return;
  auto& cells = video_.cells();
  std::fill(cells.begin() + from, cells.begin() + to, BlankCell());
}

// `count` whole rows starting at row `from` copied to start at row `to`.
void Emulator::ShiftRows(int from, int to, int count) {
  if (count <= 0) return;
  auto& cells = video_.cells();
  // The two ranges overlap when rows move by less than their count, which memcpy does not allow.
  std::memmove(cells.data() + Video::IndexOf(to, 1), cells.data() + Video::IndexOf(from, 1),
               static_cast<size_t>(count) * sizeof(Row));
}

std::string Emulator::TakeReply() {
  // Copied rather than moved out, so that reply_ keeps the buffer reserved for it.
  std::string taken = reply_;
  reply_.clear();
  replyFull_ = false;
  return taken;
}

int Emulator::TakeBells() {
  int taken = bells_;
  bells_ = 0;
  return taken;
}

std::vector<Emulator::Row> Emulator::TakeScrolledOff() {
  std::vector<Row> taken;
  taken.reserve(scrolledCount_);
  for (size_t k = 0; k < scrolledCount_; ++k) {
    taken.push_back(scrolledOff_[(scrolledStart_ + k) % kScrolledOffKept]);
  }
  scrolledStart_ = 0;
  scrolledCount_ = 0;
  return taken;
}

void Emulator::Clear() {
  // The blanks take the current background, so clearing after a colour change fills the board's
  // rows with that colour.
  Blank(1, 1, kRows * kCols);
  MoveTo(1, 1);
}

std::string ShownText::Feed(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  for (char c : bytes) {
    // The grammar's state lasts between calls, so a sequence split over two feeds leaves no stray
    // characters in either result.
    if (grammar_.Take(static_cast<unsigned char>(c)) == EscapeGrammar::Step::kText) shown += c;
  }
  return shown;
}

}  // namespace lw::ansi
