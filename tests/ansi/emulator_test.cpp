/*
 * Feeds byte streams to the emulator and to ShownText and checks what comes out: cells, cursor,
 * current attribute, replies, bells, rows scrolled away and plain text. One table of streams
 * serves two tests: the first draws each stream on a prefilled board and compares it with spots
 * written by hand, the second draws it again in pieces and compares that with the uncut drawing,
 * so a sequence may be split between feeds at any byte. Further tests keep one emulator through
 * several feeds, to see what its Take methods hand over and then forget. ShownText is put through
 * the same cutting at the end.
 */
#include "ansi/emulator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lw::ansi {
namespace {

using namespace std::string_literals;

// Before every stream: row r of the board holds the letter 'A' + r - 1 in
// yellow on blue, so that what moved, what was cleared and what stayed can
// be told apart; the status line holds '#' in black on light grey.
constexpr int kFillAttr = 0x1E;
constexpr int kStatusAttr = 0x70;

// Twenty-four board rows give the letters 'A' to 'X', so a row found elsewhere names where it came
// from: 'G' on row 5 after deleting two lines is the old row 7.
void Prefill(Video& video) {
  for (int r = 1; r <= Emulator::kBoardRows; ++r) {
    for (int c = 1; c <= Video::kCols; ++c) video.Set(r, c, 'A' + r - 1, kFillAttr);
  }
  // The status line is the video's last row, just below the board. Its own character and attribute
  // make a scroll or clear that runs one row too far show up.
  for (int c = 1; c <= Video::kCols; ++c) video.Set(Video::kRows, c, '#', kStatusAttr);
}

// Cells from (row, col) rightwards must hold `text`; in `attr` unless it is -1.
struct Spot {
  // Rows and columns count from 1, as in the cursor sequences themselves.
  int row;
  int col;
  // Must end by column 80, since the check walks along one row and does not wrap: Blanks(76) from
  // column 5 just reaches the margin.
  std::string text;
  int attr = -1;
};

// One stream with what it must leave behind. Only the spots listed are looked at, so a case that
// is about what stays put has to name some untouched cells too.
struct Case {
  const char* name;
  std::string stream;
  std::vector<Spot> spots;
  int cursorRow;
  int cursorCol;
  int attribute = -1;  // Attribute() afterwards, unless -1
  // Compared in every case, unlike the attribute: a case that leaves out reply and bells demands
  // that there be none.
  std::string reply = "";
  int bells = 0;
};

// A whole prefilled row as a spot's text; Row('D') expected on row 4 says that the row did not
// move.
std::string Row(char letter) {
  return std::string(Video::kCols, letter);
}
std::string Blanks(int n) {
  return std::string(static_cast<size_t>(n), ' ');
}

// In the expected attributes the low three bits are the foreground, 0x08 is bright, the next three
// bits are the background and 0x80 is blink. ANSI's red 1 is the PC's 4, yellow 3 is 6 and blue 4
// is 1, so 33;44 gives 0x16, and reversed 0x61. Streams holding a NUL need the s suffix, or the
// string would end there; a literal is split where the next character would otherwise be read into
// the escape before it, as in \0 followed by 1.
const std::vector<Case>& Cases() {
  // Built on the first call and shared by both tests that walk the table, hence handed out by
  // const reference.
  static const std::vector<Case> cases = {
      // Characters.
      {"text in light grey",
       "Hi",
       {{1, 1, "HiA", -1}, {1, 1, "Hi", 0x07}, {1, 3, "A", kFillAttr}},
       1,
       3,
       7},
      {"code page 437 bytes as they stand",
       "\xC9\xCD\xBB\xB0\xDB\xFE",
       {{1, 1, "\xC9\xCD\xBB\xB0\xDB\xFE", 7}},
       1,
       7},
      {"control bytes without a meaning show their glyphs",
       "\x01\x02\x0B\x0E\x1A\x1F\x7F",
       {{1, 1, "\x01\x02\x0B\x0E\x1A\x1F\x7F", 7}},
       1,
       8},
      {"NUL is nothing", "a\0\0b"s, {{1, 1, "abA"}}, 1, 3},
      {"NUL inside a sequence",
       "\x1b[3\0"
       "1mX"s,
       {{1, 1, "X", 0x04}},
       1,
       2},

      // Colours: ANSI's order on the PC's numbers.
      {"foregrounds 30-37",
       "\x1b[31mR\x1b[32mG\x1b[33mY\x1b[34mB\x1b[35mM\x1b[36mC\x1b[37mW\x1b[30mK",
       {{1, 1, "R", 4},
        {1, 2, "G", 2},
        {1, 3, "Y", 6},
        {1, 4, "B", 1},
        {1, 5, "M", 5},
        {1, 6, "C", 3},
        {1, 7, "W", 7},
        {1, 8, "K", 0}},
       1,
       9,
       0},
      {"backgrounds 40-47",
       "\x1b[40ma\x1b[41mr\x1b[42mg\x1b[43my\x1b[44mb\x1b[45mm\x1b[46mc\x1b[47mw",
       {{1, 1, "a", 0x07},
        {1, 2, "r", 0x47},
        {1, 3, "g", 0x27},
        {1, 4, "y", 0x67},
        {1, 5, "b", 0x17},
        {1, 6, "m", 0x57},
        {1, 7, "c", 0x37},
        {1, 8, "w", 0x77}},
       1,
       9,
       0x77},
      {"1 bright, 22 not",
       "\x1b[1;31mX\x1b[22mY\x1b[1mZ",
       {{1, 1, "X", 0x0C}, {1, 2, "Y", 0x04}, {1, 3, "Z", 0x0C}},
       1,
       4},
      {"5 blink, 25 not", "\x1b[5;32mX\x1b[25mY", {{1, 1, "X", 0x82}, {1, 2, "Y", 0x02}}, 1, 3},
      {"7 reverse, 27 not",
       "\x1b[33;44;7mX\x1b[27mY",
       {{1, 1, "X", 0x61}, {1, 2, "Y", 0x16}},
       1,
       3},
      {"reverse, colours set while reversed",
       "\x1b[7mA\x1b[31mB\x1b[0mC",
       {{1, 1, "A", 0x70}, {1, 2, "B", 0x40}, {1, 3, "C", 0x07}},
       1,
       4},
      {"reverse keeps bright on the foreground", "\x1b[1;31;7mX", {{1, 1, "X", 0x48}}, 1, 2},
      {"8 concealed, 28 not",
       "\x1b[1;32;41;8mX\x1b[28mY",
       {{1, 1, "X", 0x44}, {1, 2, "Y", 0x4A}},
       1,
       3},
      {"39 and 49 the default colours",
       "\x1b[1;33;45m\x1b[39mA\x1b[49mB",
       {{1, 1, "A", 0x5F}, {1, 2, "B", 0x0F}},
       1,
       3},
      {"0 and an empty SGR reset",
       "\x1b[1;5;7;8;31;42m\x1b[0mA\x1b[1;5;31;42m\x1b[mB\x1b[1m\x1b[;32mC",
       {{1, 1, "A", 7}, {1, 2, "B", 7}, {1, 3, "C", 2}},
       1,
       4},
      {"numbers of no meaning here are ignored", "\x1b[4;31;99;3mX", {{1, 1, "X", 0x04}}, 1, 2},
      {"extended colours read over whole",
       "\x1b[38;5;1;32mX\x1b[48;2;1;5;7;34mY",
       {{1, 1, "X", 0x02}, {1, 2, "Y", 0x01}},
       1,
       3},

      // Cursor moves.
      {"H row;col", "\x1b[5;10HA", {{5, 10, "A", 7}, {5, 9, "E"}}, 5, 11},
      {"f row;col", "\x1b[5;10fA", {{5, 10, "A", 7}}, 5, 11},
      {"H alone homes", "xx\x1b[HA", {{1, 1, "Ax"}}, 1, 2},
      {"H missing or 0 parts are 1",
       "\x1b[;5HA\x1b[7HB\x1b[0;0HC",
       {{1, 1, "C"}, {1, 5, "A"}, {7, 1, "B"}},
       1,
       2},
      {"H clamped to row 24 column 80", "\x1b[99;200HA", {{24, 80, "A", 7}}, 24, 80},
      {"A up", "\x1b[10;10H\x1b[3AA\x1b[AB", {{7, 10, "A"}, {6, 11, "B"}}, 6, 12},
      {"B down", "\x1b[10;10H\x1b[2BA\x1b[BB", {{12, 10, "A"}, {13, 11, "B"}}, 13, 12},
      {"C right", "\x1b[10;10H\x1b[5CA\x1b[CB", {{10, 15, "A"}, {10, 17, "B"}}, 10, 18},
      {"D left, 0 is 1",
       "\x1b[10;10H\x1b[4DA\x1b[2C\x1b[0DB\x1b[2C\x1b[DC",
       {{10, 6, "AJBJC"}},
       10,
       11},
      {"moves stop at the edges",
       "\x1b[3;3H\x1b[50A\x1b[50DA\x1b[50B\x1b[100C",
       {{1, 1, "A"}},
       24,
       80},
      {"G column",
       "\x1b[3;3H\x1b[40GA\x1b[GB\x1b[200GC",
       {{3, 40, "A"}, {3, 1, "B"}, {3, 80, "C"}},
       3,
       80},
      {"d row, never the status line",
       "\x1b[3;7H\x1b[12dA\x1b[99dB\x1b[0dC",
       {{12, 7, "A"}, {24, 8, "B"}, {1, 9, "C"}},
       1,
       10},

      // Erasing, in the current background.
      {"J to the end",
       "\x1b[44m\x1b[3;5H\x1b[J",
       {{3, 1, "CCCC", kFillAttr},
        {3, 5, Blanks(76), 0x17},
        {4, 1, Blanks(80), 0x17},
        {24, 1, Blanks(80), 0x17},
        {2, 80, "B", kFillAttr}},
       3,
       5},
      {"J 0 is J", "\x1b[3;5H\x1b[0J", {{3, 1, "CCCC" + Blanks(76), -1}, {24, 80, " ", 7}}, 3, 5},
      {"1J from the start",
       "\x1b[42m\x1b[3;5H\x1b[1J",
       {{1, 1, Blanks(80), 0x27}, {3, 1, Blanks(5), 0x27}, {3, 6, "CC", kFillAttr}},
       3,
       5},
      {"2J clears all and homes",
       "\x1b[41;33m\x1b[3;5Hxy\x1b[2J",
       {{1, 1, Blanks(80), 0x47}, {3, 1, Blanks(80), 0x47}, {24, 1, Blanks(80), 0x47}},
       1,
       1,
       0x46},
      {"J with another number does nothing",
       "\x1b[3;5H\x1b[3J",
       {{1, 1, Row('A')}, {24, 1, Row('X')}},
       3,
       5},
      {"K to the end of the line",
       "\x1b[45m\x1b[3;5H\x1b[K",
       {{3, 1, "CCCC", kFillAttr}, {3, 5, Blanks(76), 0x57}, {4, 1, Row('D')}, {2, 1, Row('B')}},
       3,
       5},
      {"1K from the line's start", "\x1b[3;5H\x1b[1K", {{3, 1, Blanks(5) + "CCC"}}, 3, 5},
      {"2K the whole line", "\x1b[3;5H\x1b[2K", {{3, 1, Blanks(80), 7}, {4, 1, "D"}}, 3, 5},
      {"blanks are light grey whatever the foreground",
       "\x1b[1;5;36m\x1b[2K",
       {{1, 1, " ", 0x07}},
       1,
       1,
       0x8B},
      {"reversed, the blanks take the foreground's colour",
       "\x1b[31;7m\x1b[2K",
       {{1, 1, " ", 0x47}},
       1,
       1},

      // Saving the cursor.
      {"s and u", "\x1b[4;9H\x1b[s\x1b[20;20Hx\x1b[uA", {{4, 9, "A"}, {20, 20, "x"}}, 4, 10},
      {"u before any s homes", "\x1b[4;9H\x1b[uA", {{1, 1, "A"}}, 1, 2},

      // Inserting and deleting lines.
      {"L inserts at the cursor's row",
       "\x1b[5;3H\x1b[2L",
       {{4, 1, Row('D')},
        {5, 1, Blanks(80), 7},
        {6, 1, Blanks(80)},
        {7, 1, Row('E')},
        {24, 1, Row('V')}},
       5,
       3},
      {"L alone is one line",
       "\x1b[24;3H\x1b[LX",
       {{23, 1, Row('W')}, {24, 1, "  X" + Blanks(77)}},
       24,
       4},
      {"L past the bottom blanks the rest",
       "\x1b[20;1H\x1b[99L",
       {{19, 1, Row('S')}, {20, 1, Blanks(80)}, {24, 1, Blanks(80)}},
       20,
       1},
      {"M deletes at the cursor's row",
       "\x1b[43m\x1b[5;3H\x1b[2M",
       {{4, 1, Row('D')},
        {5, 1, Row('G')},
        {22, 1, Row('X')},
        {23, 1, Blanks(80), 0x67},
        {24, 1, Blanks(80), 0x67}},
       5,
       3},
      {"M past the bottom blanks the rest",
       "\x1b[20;1H\x1b[99M",
       {{19, 1, Row('S')}, {20, 1, Blanks(80)}, {24, 1, Blanks(80)}},
       20,
       1},
      {"M on row 1", "\x1b[M", {{1, 1, Row('B')}, {23, 1, Row('X')}, {24, 1, Blanks(80)}}, 1, 1},

      // Control bytes.
      {"CR to column 1", "abc\rX", {{1, 1, "XbcA"}}, 1, 2},
      {"LF down, same column", "ab\nX", {{1, 1, "abA"}, {2, 1, "BBX", -1}}, 2, 4},
      {"LF at row 24 scrolls the board's rows",
       "\x1b[24;1Hend\n",
       {{1, 1, Row('B')}, {22, 1, Row('W')}, {23, 1, "endXX"}, {24, 1, Blanks(80), 7}},
       24,
       4},
      {"LF scrolls in the current background",
       "\x1b[46m\x1b[24;1H\n",
       {{24, 1, Blanks(80), 0x37}},
       24,
       1},
      {"BS left", "abc\b\bX", {{1, 1, "aXcA"}}, 1, 3},
      {"BS stops at column 1", "\b\bX\x1b[5;1H\bY", {{1, 1, "X"}, {5, 1, "Y"}}, 5, 2},
      {"TAB to the next multiple of 8",
       "a\tX\tY\x1b[2;8H\tZ",
       {{1, 9, "X"}, {1, 17, "Y"}, {2, 9, "Z"}},
       2,
       10},
      {"TAB stops at column 80", "\x1b[1;75H\tX\t", {{1, 80, "X"}}, 1, 80},
      {"FF clears and homes",
       "\x1b[44mab\x0c"
       "X",
       {{1, 1, "X", 0x17}, {1, 2, Blanks(79), 0x17}, {24, 1, Blanks(80), 0x17}},
       1,
       2},
      {"BEL counted, not drawn", "a\a\ab", {{1, 1, "abA"}}, 1, 3, -1, "", 2},

      // The right margin.
      {"a character in column 80 wraps at the next one",
       "\x1b[1;79HabC",
       {{1, 79, "ab"}, {2, 1, "CB"}},
       2,
       2},
      {"column 80 then CR LF: no blank line",
       "\x1b[1;80Hb\r\nX",
       {{1, 80, "b"}, {2, 1, "XB"}},
       2,
       2},
      {"column 80 then CR stays on the row", "\x1b[1;80Hb\rX", {{1, 1, "X"}, {1, 80, "b"}}, 1, 2},
      {"a move cancels the wrap", "\x1b[1;80Hb\x1b[5;5HX", {{5, 5, "X"}, {2, 1, "B"}}, 5, 6},
      {"BS cancels the wrap", "\x1b[1;80Hb\bX", {{1, 79, "Xb"}}, 1, 80},
      {"wrapping at row 24 scrolls",
       "\x1b[24;80HbC",
       {{23, 80, "b"}, {24, 1, "C "}, {22, 1, Row('W')}},
       24,
       2},
      {"a long line runs on",
       std::string(170, 'z'),
       {{1, 1, Row('z')}, {2, 1, Row('z')}, {3, 1, "zzzzzzzzzzC"}},
       3,
       11},

      // Sequences swallowed whole.
      {"private modes", "a\x1b[?25hb\x1b[?7l\x1b[=3h", {{1, 1, "abA"}}, 1, 3},
      {"ESC and one character",
       "a\x1b"
       "7b\x1b"
       "c\x1b"
       "D",
       {{1, 1, "abA"}},
       1,
       3},
      {"ESC with intermediates", "a\x1b(Bb\x1b#8\x1b )0", {{1, 1, "abA"}}, 1, 3},
      {"CSI with intermediates", "a\x1b[1;2 qb\x1b[!p", {{1, 1, "abA"}}, 1, 3},
      {"CSI with colons is not carried out", "a\x1b[2:31mb\x1b[1:5H", {{1, 1, "ab", 7}}, 1, 3, 7},
      {"CSIs of no meaning here",
       "a\x1b[5Sb\x1b[2@\x1b[3P\x1b[4X\x1b[2E\x1b[r\x1b[4h\x1b[0c",
       {{1, 1, "abA"}},
       1,
       3},
      {"a control byte ends a sequence unfinished", "a\x1b[12\rX", {{1, 1, "XA"}}, 1, 2},
      {"an ESC in a sequence begins the next",
       "\x1b[1\x1b[31mX\x1b\x1b[32mY",
       {{1, 1, "X", 4}, {1, 2, "Y", 2}},
       1,
       3},
      {"a high byte after ESC is shown", "a\x1b\xC9\x1b[\xBB", {{1, 1, "a\xC9\xBB", 7}}, 1, 4},

      // Replies.
      {"6n answered with the cursor", "\x1b[5;7H\x1b[6n", {}, 5, 7, -1, "\x1b[5;7R"},
      {"6n twice", "\x1b[6nab\x1b[6n", {}, 1, 3, -1, "\x1b[1;1R\x1b[1;3R"},
      {"6n at the bottom right", "\x1b[24;80Hx\x1b[6n", {}, 24, 80, -1, "\x1b[24;80R"},
      {"other reports go unanswered", "\x1b[5n\x1b[?6n\x1b[6;1n\x1b[c", {}, 1, 1, -1, ""},

      // Numbers beyond reason.
      {"huge numbers saturate",
       "\x1b[99999999999999999999999999;5HA\x1b[99999999999999999999A",
       {{24, 5, "A"}},
       1,
       6},
      {"hundreds of parameters",
       "\x1b[" +
           [] {
             // Three hundred times 1 and then 31: the red is parameter 301, past the sixteen that
             // count, so X comes out bright on the default light grey, 0x0F, and not bright red,
             // 0x0C. The surplus must still be swallowed and not drawn.
             std::string many;
             for (int i = 0; i < 300; ++i) many += "1;";
             return many;
           }() +
           "31mX",
       {{1, 1, "X", 0x0F}},
       1,
       2},
      {"the first sixteen parameters count",
       "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;31;32mX",
       {{1, 1, "X", 0x04}},
       1,
       2},
  };
  return cases;
}

// A snapshot of everything a stream can change here, with the video held by value so that two
// drawings can be compared after their emulators are gone.
struct Outcome {
  Video video;
  int row = 0;
  int col = 0;
  int attribute = 0;
  std::string reply;
  int bells = 0;
};

// The stream fed in pieces cut at `cuts` (ascending offsets).
Outcome Draw(const std::string& stream, const std::vector<size_t>& cuts = {}) {
  Outcome out;
  Prefill(out.video);
  // Made after the prefill, whose letters the cases expect to find again: constructing an emulator
  // must not clear the video.
  Emulator emulator(out.video);
  size_t from = 0;
  // Each piece runs from the last cut up to this one. The offsets have to ascend because the
  // length is unsigned: a cut below `from` would wrap to a huge count and feed the rest of the
  // stream too early.
  for (size_t cut : cuts) {
    emulator.Feed(std::string_view(stream).substr(from, cut - from));
    from = cut;
  }
  // What follows the last cut; without cuts this is the whole stream in a single feed.
  emulator.Feed(std::string_view(stream).substr(from));
  out.row = emulator.CursorRow();
  out.col = emulator.CursorCol();
  out.attribute = emulator.Attribute();
  // Read once at the end, so replies from several pieces arrive joined, in the order they were
  // asked for.
  out.reply = emulator.TakeReply();
  out.bells = emulator.TakeBells();
  return out;
}

// Checks character and attribute together as one cell. The ASSERT leaves this helper at the first
// wrong column, which spares eighty failures for one stray clear; the calling test goes on.
void ExpectStatusLineUntouched(const Video& video) {
  for (int c = 1; c <= Video::kCols; ++c) {
    ASSERT_EQ(video.At(Video::kRows, c), Video::MakeCell('#', kStatusAttr)) << "column " << c;
  }
}

// Checks each case against its hand-written expectations. EXPECT is used throughout, so one bad
// cell does not hide the others, and the trace names the case.
TEST(Emulator, DrawsEachStreamAsAnsiSysDid) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Outcome out = Draw(c.stream);
    for (const Spot& spot : c.spots) {
      for (size_t k = 0; k < spot.text.size(); ++k) {
        int col = spot.col + static_cast<int>(k);
        // Through unsigned char, because plain char may be signed: the byte 0xC9 would then be -55
        // and never equal the 201 in the cell.
        EXPECT_EQ(out.video.CharAt(spot.row, col), static_cast<unsigned char>(spot.text[k]))
            << "at " << spot.row << "," << col;
        // Tested with >= 0 and not for truth, since 0 is a real attribute, black on black, which
        // the foregrounds case expects.
        if (spot.attr >= 0) {
          EXPECT_EQ(out.video.AttrAt(spot.row, col), spot.attr)
              << "attribute at " << spot.row << "," << col;
        }
      }
    }
    EXPECT_EQ(out.row, c.cursorRow);
    EXPECT_EQ(out.col, c.cursorCol);
    if (c.attribute >= 0) {
      EXPECT_EQ(out.attribute, c.attribute);
    }
    EXPECT_EQ(out.reply, c.reply);
    EXPECT_EQ(out.bells, c.bells);
    // Run for every stream, so that clears, scrolls, line inserts and out-of-range moves all prove
    // that they stop at the board's last row.
    ExpectStatusLineUntouched(out.video);
  }
}

// Compares all the cells, not just a case's spots, so a difference in a place that no case names
// is still found. The uncut drawing is the expected side.
void ExpectSame(const Outcome& whole, const Outcome& split) {
  EXPECT_EQ(split.video.cells(), whole.video.cells());
  EXPECT_EQ(split.row, whole.row);
  EXPECT_EQ(split.col, whole.col);
  EXPECT_EQ(split.attribute, whole.attribute);
  EXPECT_EQ(split.reply, whole.reply);
  EXPECT_EQ(split.bells, whole.bells);
}

// The uncut drawing serves as the measure here; whether it is right is the business of the test
// above.
TEST(Emulator, AStreamCutAnywhereDrawsTheSame) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Outcome whole = Draw(c.stream);
    // Cuts run from 1 to size - 1, since 0 or size would leave one piece empty and the other
    // whole. A stream of three bytes is thus drawn with cuts at 1 and at 2.
    for (size_t cut = 1; cut < c.stream.size(); ++cut) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      ExpectSame(whole, Draw(c.stream, {cut}));
    }
    // For three bytes this holds 1 and 2, which makes three feeds of one byte, so the parser has
    // to carry its state over more than one boundary in a sequence.
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < c.stream.size(); ++cut) everyByte.push_back(cut);
    SCOPED_TRACE("one byte at a time");
    ExpectSame(whole, Draw(c.stream, everyByte));
  }
}

// The low byte of a cell is its character; the attribute above it is dropped. Trailing blanks go
// too. On a blank row the search gives npos, and npos + 1 wraps to 0, so the result is empty.
std::string RowText(const Emulator::Row& row) {
  std::string text;
  for (uint16_t cell : row) text += static_cast<char>(cell & 0xFF);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(Emulator, KeepsTheRowsThatLeaveTheTop) {
  Video video;
  Emulator emulator(video);
  emulator.Feed("\x1b[31mred\x1b[0m\r\n");
  // The line feed only moved the cursor from row 1 to row 2; nothing has left the board yet.
  EXPECT_TRUE(emulator.TakeScrolledOff().empty());
  // Both line feeds come at row 24 and scroll: the first pushes out "red", the second the empty
  // row that was below it.
  emulator.Feed("\x1b[24;1Hbottom\n\n");
  std::vector<Emulator::Row> off = emulator.TakeScrolledOff();
  ASSERT_EQ(off.size(), 2u);
  EXPECT_EQ(RowText(off[0]), "red");
  // A kept row holds whole cells, so its colours survive along with the text.
  EXPECT_EQ(off[0][0], Video::MakeCell('r', 0x04));
  EXPECT_EQ(RowText(off[1]), "");
  EXPECT_TRUE(emulator.TakeScrolledOff().empty());
  // Inserting and deleting lines push nothing off the top.
  emulator.Feed("\x1b[H\x1b[5M\x1b[5L");
  EXPECT_TRUE(emulator.TakeScrolledOff().empty());
}

TEST(Emulator, KeepsOnlyTheNewestRowsLeftUntaken) {
  Video video;
  Emulator emulator(video);
  for (int n = 1; n <= 600; ++n) emulator.Feed("line " + std::to_string(n) + "\r\n");
  std::vector<Emulator::Row> off = emulator.TakeScrolledOff();
  ASSERT_EQ(off.size(), Emulator::kScrolledOffKept);
  EXPECT_EQ(RowText(off.front()), "line 78");
  EXPECT_EQ(RowText(off.back()), "line 577");
  EXPECT_EQ(video.CharAt(1, 6), '5');
  EXPECT_EQ(video.CharAt(1, 8), '8');
  // One more scroll, after the full store was taken: it must hold this row alone, with none of the
  // old ones.
  emulator.Feed("\x1b[24;1H\n");
  off = emulator.TakeScrolledOff();
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(RowText(off[0]), "line 578");
}

TEST(Emulator, ARepliesFloodIsBounded) {
  Video video;
  Emulator emulator(video);
  auto asks = [](int n) {
    std::string many;
    for (int i = 0; i < n; ++i) many += "\x1b[6n";
    return many;
  };
  // 3 answers of 6 bytes and 125 of 8 leave room for 6 bytes more, not 8;
  // once one answer is left out, so are the shorter ones after it.
  emulator.Feed(asks(3) + "\x1b[12;10H" + asks(126) + "\x1b[H" + asks(1));
  std::string expected;
  for (int i = 0; i < 3; ++i) expected += "\x1b[1;1R";
  for (int i = 0; i < 125; ++i) expected += "\x1b[12;10R";
  EXPECT_EQ(emulator.TakeReply(), expected);
  // Taking the reply empties it, and that is what lets answers in again.
  EXPECT_EQ(emulator.TakeReply(), "");
  emulator.Feed(asks(1000));
  // Whole answers only: with room for 1024 bytes, 170 answers of 6 make 1020, and the last 4 bytes
  // stay unused rather than hold a broken sequence.
  EXPECT_EQ(emulator.TakeReply().size(), Emulator::kReplyKept / 6 * 6);
  emulator.Feed("\x1b[6n");
  EXPECT_EQ(emulator.TakeReply(), "\x1b[1;1R");
}

TEST(Emulator, ClearBlanksTheBoardAndHomes) {
  Video video;
  Prefill(video);
  Emulator emulator(video);
  // Leaves three things for Clear to deal with: colours other than the default, text on the board,
  // and a wrap pending after the y in column 80.
  emulator.Feed("\x1b[44;33m\x1b[10;10Hx\x1b[1;80Hy");
  emulator.Clear();
  EXPECT_EQ(emulator.CursorRow(), 1);
  EXPECT_EQ(emulator.CursorCol(), 1);
  for (int r = 1; r <= Emulator::kBoardRows; ++r) {
    // The current blue background stays but the yellow foreground does not: blanks are light grey
    // on blue, 0x17.
    for (int c = 1; c <= Video::kCols; ++c) ASSERT_EQ(video.At(r, c), Video::Blank(0x17));
  }
  ExpectStatusLineUntouched(video);
  // The wrap pending at column 80 went with the clear.
  emulator.Feed("z");
  // With the wrap still pending, z would have gone to the start of the next row.
  EXPECT_EQ(video.CharAt(1, 1), 'z');
  EXPECT_EQ(emulator.CursorCol(), 2);
}

struct ShownCase {
  const char* name;
  std::string stream;
  std::string shown;
};

// Each case runs whole, cut in two at each inner offset, and byte by byte; the pieces' outputs
// joined must equal the same text.
TEST(ShownText, LeavesOutEverySequenceWhole) {
  const std::vector<ShownCase> cases = {
      {"plain text", "Enter your first name? ", "Enter your first name? "},
      {"colours inside a prompt", "\x1b[1;33mEnter\x1b[0m your \x1b[36mname\x1b[m? ",
       "Enter your name? "},
      {"cursor moves and clears", "\x1b[2J\x1b[H\x1b[5;10fA\x1b[K\x1b[s\x1b[u\x1b[6n", "A"},
      {"control bytes stay",
       "a\r\n\a\b\t\x0c"
       "b",
       "a\r\n\a\b\t\x0c"
       "b"},
      {"NUL goes",
       "a\0b\x1b[\0"
       "1mc"s,
       "abc"},
      {"private, ESC and one character, intermediates",
       "a\x1b[?25hb\x1b"
       "7c\x1b(Bd\x1b[1 qe",
       "abcde"},
      {"code page 437 bytes stay", "\xC9\xCD\xBB \x9B", "\xC9\xCD\xBB \x9B"},
      {"an unfinished sequence ends at a control byte", "a\x1b[12\rX\x1b\n", "a\rX\n"},
      {"an ESC in a sequence begins the next", "\x1b[1\x1b[31mX", "X"},
      {"a high byte after ESC stays", "\x1b\xC9\x1b[1;\xBB", "\xC9\xBB"},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShownText().Feed(c.stream), c.shown);
    for (size_t cut = 1; cut < c.stream.size(); ++cut) {
      // A new filter for each cut, as it remembers an open sequence between feeds and one run must
      // not leak into the next.
      ShownText text;
      std::string shown = text.Feed(std::string_view(c.stream).substr(0, cut));
      shown += text.Feed(std::string_view(c.stream).substr(cut));
      EXPECT_EQ(shown, c.shown) << "cut at " << cut;
    }
    ShownText text;
    std::string shown;
    // The explicit length of 1 matters for the NUL case: a view made from a bare pointer would
    // look for a terminator instead of passing the zero byte on.
    for (char byte : c.stream) shown += text.Feed(std::string_view(&byte, 1));
    EXPECT_EQ(shown, c.shown) << "one byte at a time";
  }
}

// A sequence left open at the end of one feed is still swallowed by the next.
TEST(ShownText, ASequenceOpenAtTheEndIsHeld) {
  ShownText text;
  // The text before the open sequence comes out at once; only the sequence itself is held back.
  EXPECT_EQ(text.Feed("Password\x1b[1;3"), "Password");
  // The 1 and m complete the colour sequence 1;31m, though on their own they would be plain text.
  EXPECT_EQ(text.Feed("1m? "), "? ");
}

}  // namespace
}  // namespace lw::ansi
