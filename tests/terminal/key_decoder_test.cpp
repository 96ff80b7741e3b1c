/*
 * Feeds timed chunks of terminal bytes to a KeyDecoder and compares the keys that come out with
 * tables of expected ones. Both tables run through one helper, which gives each row a fresh
 * decoder and ends with a flush at a chosen moment. How the bytes are cut into reads matters as
 * much as the bytes: ESC and q in one read are an Alt key, in two reads two keys. Times are
 * offsets from a fixed start, so delays are tested without sleeping.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lw {
namespace {

using std::chrono::milliseconds;

// Bytes arriving at a moment, in milliseconds after the start.
struct Arrival {
  // One read, handed to Feed whole. Bytes with a NUL among them need the string built with a
  // length, since a plain literal would end there.
  std::string bytes;
  int at = 0;
};

struct Case {
  const char* name;
  std::vector<Arrival> arrivals;
  // Counted from the start, not from the last arrival: a row with reads at 0 and 50 and a 50 here
  // leaves no silence after its second read.
  int quietUntil;  // the line stays quiet until then; the decoder is asked again
  std::vector<Key> keys;
};

// Nothing is flushed between arrivals, so a key that falls due in a gap has to come out of the
// next Feed. ESC at 0 and ESC [ D at 150 must thus give Escape first and then Left Arrow.
std::vector<Key> Decode(const Case& c) {
  KeyDecoder decoder;
  std::deque<Key> keys;
  KeyDecoder::Clock::time_point start{};
  for (const Arrival& a : c.arrivals) decoder.Feed(a.bytes, start + milliseconds(a.at), keys);
  // Releases what is still held back. A lone ESC at 0 gives nothing when flushed at 99 and Escape
  // at 100, so the delay includes its end point.
  decoder.Flush(start + milliseconds(c.quietUntil), keys);
  return {keys.begin(), keys.end()};
}

// Silence for the full delay turns an unfinished ESC [ into a single other key, but a byte that
// fits no sequence gives the held bytes back one by one: ESC O K becomes Escape, O and K. The
// three bytes after ESC [ M belong to the mouse report even when one is a CR or an ESC. An LF 5 ms
// after a CR is dropped; at 100 ms it is a second Enter.
TEST(KeyDecoder, TurnsTerminalBytesIntoPcKeys) {
  const Key other = kOtherKey;
  // The b after the euro sign is written \x62 because a hex escape takes in every hex digit that
  // follows: \xacb would be one escape too large for a char.
  const std::vector<Case> cases = {
      {"CR is Enter", {{"\r", 0}}, 0, {kEnter}},
      {"LF (Ctrl-J) is Enter", {{"\n", 0}}, 0, {kEnter}},
      {"pasted CR LF is one Enter", {{"a\r\nb\r\n", 0}}, 0, {'a', kEnter, 'b', kEnter}},
      {"CR LF split across reads", {{"\r", 0}, {"\n", 5}}, 5, {kEnter}},
      {"CR and a late LF are two", {{"\r", 0}, {"\n", 100}}, 100, {kEnter, kEnter}},
      {"CR CR is two Enters", {{"\r\r", 0}}, 0, {kEnter, kEnter}},
      {"LF LF is two Enters", {{"\n\n", 0}}, 0, {kEnter, kEnter}},
      {"LF CR is two Enters", {{"\n\r", 0}}, 0, {kEnter, kEnter}},
      {"CR LF LF is two Enters", {{"\r\n\n", 0}}, 0, {kEnter, kEnter}},
      {"BS is Backspace", {{"\x08", 0}}, 0, {kBackspace}},
      {"DEL is Backspace", {{"\x7f", 0}}, 0, {kBackspace}},
      {"printable ASCII stays", {{" aZ~", 0}}, 0, {' ', 'a', 'Z', '~'}},
      {"other control bytes", {{std::string("\t\x01\0", 3), 0}}, 0, {other, other, other}},
      {"ESC waits for the delay", {{"\x1b", 0}}, 99, {}},
      {"ESC alone after 100 ms", {{"\x1b", 0}}, 100, {kEscape}},
      {"ESC [ D is Left Arrow", {{"\x1b[D", 0}}, 500, {kLeftArrow}},
      {"ESC O D is Left Arrow", {{"\x1bOD", 0}}, 500, {kLeftArrow}},
      {"the other arrows", {{"\x1b[A\x1b[B\x1bOC", 0}}, 0, {kUpArrow, kDownArrow, kRightArrow}},
      {"Home and End, CSI and SS3", {{"\x1b[H\x1b[F\x1bOH\x1bOF", 0}}, 0,
       {kHome, kEnd, kHome, kEnd}},
      {"the editing keys with a tilde",
       {{"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~", 0}},
       0,
       {kHome, kInsert, kDelete, kEnd, kPageUp, kPageDown, kHome, kEnd}},
      {"F1-F4 as SS3 and as CSI", {{"\x1bOP\x1bOQ\x1b[R\x1b[S", 0}}, 500,
       {FunctionKey(1), FunctionKey(2), FunctionKey(3), FunctionKey(4)}},
      {"F5-F10 with a tilde", {{"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", 0}}, 0,
       {FunctionKey(5), FunctionKey(6), FunctionKey(7), FunctionKey(8), FunctionKey(9),
        FunctionKey(10)}},
      {"F11 and F12 the PC lacked", {{"\x1b[23~\x1b[24~", 0}}, 0, {other, other}},
      {"F1-F5 of the Linux console", {{"\x1b[[A\x1b[[E", 0}}, 500, {FunctionKey(1), FunctionKey(5)}},
      {"Ctrl-Left is not Left", {{"\x1b[1;5D", 0}}, 500, {other}},
      {"Ctrl-Delete is not Delete", {{"\x1b[3;5~", 0}}, 500, {other}},
      {"Shift-Tab", {{"\x1b[Z", 0}}, 0, {other}},
      {"Delete then a letter", {{"\x1b[3~x", 0}}, 500, {kDelete, 'x'}},
      {"Escape between letters", {{"abc\x1bxy", 0}}, 0, {'a', 'b', 'c', kEscape, 'x', 'y'}},
      {"Escape, Enter and more", {{"\x1b\ra", 0}}, 0, {kEscape, kEnter, 'a'}},
      {"Escape then an arrow, apart", {{"\x1b", 0}, {"\x1b[D", 150}}, 500, {kEscape, kLeftArrow}},
      {"two Escapes, then a letter", {{"\x1b\x1bq", 0}}, 0, {kEscape, kEscape, 'q'}},
      {"three Escapes", {{"\x1b\x1b\x1b", 0}}, 100, {kEscape, kEscape, kEscape}},
      {"split arrow within the delay", {{"\x1b", 0}, {"[", 60}, {"D", 150}}, 300, {kLeftArrow}},
      {"ESC then a late [ is Escape then [", {{"\x1b", 0}, {"[", 100}}, 100, {kEscape, '['}},
      {"ESC [ then silence is another key", {{"\x1b[", 0}}, 100, {other}},
      {"ESC [ then the rest of an arrow", {{"\x1b[", 0}, {"D", 50}}, 50, {kLeftArrow}},
      {"ESC O then silence", {{"\x1bO", 0}}, 100, {other}},
      {"two Escapes apart", {{"\x1b", 0}, {"\x1b", 200}}, 300, {kEscape, kEscape}},
      // Escape typed quickly before a letter that no sequence takes.
      {"ESC O K is Escape, O and K", {{"\x1bOK", 0}}, 0, {kEscape, 'O', 'K'}},
      {"ESC [ x is Escape, [ and x", {{"\x1b[x", 0}}, 0, {kEscape, '[', 'x'}},
      {"ESC [ then Escape", {{"\x1b[\x1b", 0}}, 100, {kEscape, '[', kEscape}},
      {"ESC O then a late K", {{"\x1bO", 0}, {"K", 50}}, 50, {kEscape, 'O', 'K'}},
      {"ESC O then Enter", {{"\x1bO\r", 0}}, 0, {kEscape, 'O', kEnter}},
      {"X10 mouse report", {{"\x1b[M !!", 0}}, 0, {other}},
      {"X10 report with bytes that look like keys",
       {{"\x1b[M#Y\r", 0}, {"\x1b[M\x1b[D", 0}, {"y", 0}},
       0,
       {other, other, 'y'}},
      {"X10 report beyond column 95", {{"\x1b[M\xe0\xff\x80n", 0}}, 0, {other, 'n'}},
      {"X10 report split across reads", {{"\x1b[M", 0}, {" !", 10}, {"!", 20}}, 20, {other}},
      {"X10 report cut short", {{"\x1b[M ", 0}}, 100, {other}},
      {"SGR mouse report", {{"\x1b[<0;10;5M\x1b[<0;10;5m", 0}}, 0, {other, other}},
      {"keypad Enter (SS3 M) is no mouse", {{"\x1bOMy", 0}}, 0, {other, 'y'}},
      {"UTF-8 two bytes (é)", {{"\xc3\xa9", 0}}, 0, {other}},
      {"UTF-8 three bytes (€) between letters", {{"a\xe2\x82\xac\x62", 0}}, 0, {'a', other, 'b'}},
      {"UTF-8 four bytes", {{"\xf0\x9f\x98\x80", 0}}, 0, {other}},
      {"UTF-8 split across reads", {{"\xe2", 0}, {"\x82", 10}, {"\xac", 20}}, 20, {other}},
      {"cut UTF-8 then a letter", {{"\xe2\x82q", 0}}, 0, {other, 'q'}},
      {"stray continuation byte", {{"\x80", 0}}, 0, {other}},
      {"Latin-1 byte then a letter", {{"\xe9x", 0}}, 0, {other, 'x'}},
      {"keys stay in order",
       {{"ab\r\x1b[Dc\x7f", 0}},
       0,
       {'a', 'b', kEnter, kLeftArrow, 'c', kBackspace}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c), c.keys) << c.name;
  }
}

// A terminal's one write for an Alt key is one read, whenever it comes: while
// the program waits, during a pause or typed ahead of it.
TEST(KeyDecoder, EscapeAndOneCharacterAloneInAReadIsOneAltKey) {
  const Key other = kOtherKey;
  // The Alt reading needs ESC first in the read and one whole character after it; with a key in
  // front, or half a UTF-8 character behind, the bytes stay separate keys. An Escape pending from
  // an earlier read comes out first, even 30 ms on. Two ESCs can still grow: [D 20 ms later joins
  // them into one key. The digit 5 has a literal of its own, or \x1b5 would be one escape.
  const std::vector<Case> cases = {
      {"Alt-y", {{"\x1by", 0}}, 0, {AltKey('y')}},
      {"Alt-Q", {{"\x1bQ", 0}}, 0, {AltKey('q')}},
      {"Alt-x among other reads", {{"ab", 0}, {"\x1bx", 10}, {"c", 20}}, 20, {'a', 'b', AltKey('x'), 'c'}},
      {"Alt-Enter", {{"\x1b\r", 0}}, 0, {other}},
      {"Alt-Backspace", {{"\x1b\x7f", 0}}, 0, {other}},
      {"Alt and a digit", {{"\x1b" "5", 0}}, 0, {other}},
      {"Alt and a control byte", {{"\x1b\x01", 0}}, 0, {other}},
      {"Alt-Escape", {{"\x1b\x1b", 0}}, 100, {other}},
      {"Alt-Escape then a late letter", {{"\x1b\x1b", 0}, {"q", 50}}, 50, {other, 'q'}},
      {"Alt with a UTF-8 character", {{"\x1b\xc3\xa9", 0}}, 0, {other}},
      {"Escape then q 30 ms later", {{"\x1b", 0}, {"q", 30}}, 30, {kEscape, 'q'}},
      {"Escape and a letter after a key in the same read", {{"a\x1bq", 0}}, 0, {'a', kEscape, 'q'}},
      {"a pending Escape then an Alt key", {{"\x1b", 0}, {"\x1bq", 200}}, 200, {kEscape, AltKey('q')}},
      {"a pending Escape, then an Alt key within the delay",
       {{"\x1b", 0}, {"\x1bq", 30}},
       30,
       {kEscape, AltKey('q')}},
      {"Escape and a cut UTF-8 character", {{"\x1b\xc3", 0}}, 100, {kEscape, other}},
      // Alt with an arrow or a function key, in the forms terminals send.
      {"Alt-Left as PuTTY and rxvt send it", {{"\x1b\x1b[D", 0}}, 0, {other}},
      {"Alt-Up as SS3 after Escape", {{"\x1b\x1bOA", 0}}, 0, {other}},
      {"Alt-F1 as rxvt sends it", {{"\x1b\x1b[11~", 0}}, 0, {other}},
      {"Alt-Left split after the Escapes", {{"\x1b\x1b", 0}, {"[D", 20}}, 20, {other}},
      {"Alt-Left as xterm sends it", {{"\x1b[1;3D", 0}}, 0, {other}},
      {"Alt-F5 as xterm sends it", {{"\x1b[15;3~", 0}}, 0, {other}},
      {"Escape, Escape, [ and a letter", {{"\x1b\x1b[x", 0}}, 0, {kEscape, kEscape, '[', 'x'}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c), c.keys) << c.name;
  }
}

// Only Feed is called here, so setting, moving and clearing the deadline must all happen without a
// Flush.
TEST(KeyDecoder, DeadlineSaysWhenAPendingEscapeIsDue) {
  KeyDecoder decoder;
  std::deque<Key> keys;
  KeyDecoder::Clock::time_point start{};
  EXPECT_FALSE(decoder.Deadline().has_value());
  decoder.Feed("\x1b", start, keys);
  // An empty optional equals no time, so this also checks that a deadline is set.
  EXPECT_EQ(decoder.Deadline(), start + KeyDecoder::kEscapeDelay);
  // Each byte of a sequence starts the delay again.
  decoder.Feed("[", start + milliseconds(70), keys);
  EXPECT_EQ(decoder.Deadline(), start + milliseconds(70) + KeyDecoder::kEscapeDelay);
  // With a delay of 100 ms, the one counted from ESC ended at 100, but the one counted from [
  // lasts until 170, so D at 140 still completes the arrow.
  decoder.Feed("D", start + milliseconds(140), keys);
  EXPECT_FALSE(decoder.Deadline().has_value());
  EXPECT_EQ(keys, std::deque<Key>{kLeftArrow});
}

}  // namespace
}  // namespace lw
