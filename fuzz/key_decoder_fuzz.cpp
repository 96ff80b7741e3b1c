// The key decoder alone under libFuzzer: any bytes, cut into reads of any
// size arriving at any times, with the host's polls in between. The input is
// a series of chunks, each a control byte and then up to eight bytes of the
// terminal's: the control byte's low three bits give the chunk's length less
// one, the others the quiet time before it, in steps of 8 ms up to 248 ms,
// so that the escape delay is crossed both ways.
//
// What must hold, besides no crash:
// - every key is one the PC program knows, and no more keys than bytes;
// - the reads' sizes matter only for an Alt key (a read that begins with
//   Escape and holds one key more): without such a read, the same bytes at
//   the same times give the same keys whether read in the chunks or one
//   byte at a time;
// - a byte that the decoder must be in its ground state for (after a quiet
//   time, or after a plain key) comes out as its own key at once: printable
//   ASCII as itself, CR and a lone LF as Enter, BS and DEL as Backspace;
// - once the line stays quiet for the escape delay nothing is pending.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "terminal/key_decoder.h"

namespace {

using lw::Key;
using lw::KeyDecoder;
using Clock = KeyDecoder::Clock;
using std::chrono::milliseconds;

[[noreturn]] void Fail() {
  __builtin_trap();
}
void Check(bool holds) {
  if (!holds) Fail();
}

struct Chunk {
  Clock::time_point at;
  std::string_view bytes;
};

bool KnownKey(Key key) {
  if (key == lw::kBackspace || key == lw::kEnter || key == lw::kEscape ||
      (key >= 32 && key <= 126) || key == lw::kOtherKey) {
    return true;
  }
  for (Key named : {lw::kUpArrow, lw::kDownArrow, lw::kLeftArrow, lw::kRightArrow, lw::kHome,
                    lw::kEnd, lw::kPageUp, lw::kPageDown, lw::kInsert, lw::kDelete}) {
    if (key == named) return true;
  }
  for (int n = 1; n <= 10; ++n) {
    if (key == lw::FunctionKey(n)) return true;
  }
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    if (key == lw::AltKey(letter)) return true;
  }
  return false;
}

// A read that may be one Alt key: Escape and at most a UTF-8 character.
bool MayBeAltRead(std::string_view bytes) {
  return bytes.size() >= 2 && bytes.size() <= 5 && bytes[0] == '\x1b';
}

// The host polls between reads: halfway through each quiet time.
Clock::time_point PollBefore(const Chunk& chunk, Clock::time_point previous) {
  return previous + (chunk.at - previous) / 2;
}

std::deque<Key> InChunks(const std::vector<Chunk>& chunks, Clock::time_point start) {
  KeyDecoder decoder;
  std::deque<Key> keys;
  Clock::time_point previous = start;
  for (const Chunk& chunk : chunks) {
    decoder.Flush(PollBefore(chunk, previous), keys);
    decoder.Feed(chunk.bytes, chunk.at, keys);
    previous = chunk.at;
  }
  return keys;
}

// The same bytes one by one, checking each byte that the ground state takes.
std::deque<Key> ByteByByte(const std::vector<Chunk>& chunks, Clock::time_point start) {
  KeyDecoder decoder;
  std::deque<Key> keys;
  Clock::time_point previous = start;
  bool first = true;
  // The decoder is known to be in its ground state before the next byte.
  bool settled = false;
  bool lastWasCr = false;
  for (const Chunk& chunk : chunks) {
    decoder.Flush(PollBefore(chunk, previous), keys);
    bool quiet = first || chunk.at - previous >= KeyDecoder::kEscapeDelay;
    for (char c : chunk.bytes) {
      if (quiet) {
        // A pending sequence is given up by now: at most one key for it,
        // or two for two Escapes.
        size_t before = keys.size();
        decoder.Flush(chunk.at, keys);
        Check(keys.size() - before <= 2);
        Check(!decoder.Deadline().has_value());
        settled = true;
        lastWasCr = false;
      }
      quiet = false;
      first = false;
      auto byte = static_cast<unsigned char>(c);
      size_t before = keys.size();
      decoder.Feed(std::string_view(&c, 1), chunk.at, keys);
      std::deque<Key> fresh(keys.begin() + static_cast<std::ptrdiff_t>(before), keys.end());
      bool plain =
          (byte >= 32 && byte <= 126) || byte == '\r' || byte == '\n' || byte == 8 || byte == 127;
      if (settled && plain) {
        if (byte == '\n' && lastWasCr) {
          Check(fresh.empty());  // the LF of a CR LF in one burst
        } else {
          Key expected = byte == '\r' || byte == '\n' ? lw::kEnter
                         : byte == 8 || byte == 127   ? lw::kBackspace
                                                      : static_cast<Key>(byte);
          Check(fresh.size() == 1 && fresh.front() == expected);
        }
      }
      settled = settled && plain;
      lastWasCr = byte == '\r';
    }
    previous = chunk.at;
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Clock::time_point start = Clock::time_point{} + std::chrono::hours(1);
  std::vector<Chunk> chunks;
  Clock::time_point at = start;
  Clock::time_point lastByte = start;
  size_t bytes = 0;
  // A read has at least one byte: a read of none is the terminal gone.
  for (size_t i = 0; i + 1 < size;) {
    uint8_t control = data[i++];
    size_t length = std::min<size_t>((control & 7u) + 1, size - i);
    at += milliseconds(8 * (control >> 3));
    chunks.push_back({at, std::string_view(reinterpret_cast<const char*>(data + i), length)});
    i += length;
    bytes += length;
    lastByte = at;
  }

  std::deque<Key> chunked = InChunks(chunks, start);
  std::deque<Key> single = ByteByByte(chunks, start);
  bool altReads = std::any_of(chunks.begin(), chunks.end(),
                              [](const Chunk& chunk) { return MayBeAltRead(chunk.bytes); });
  if (!altReads) Check(chunked == single);
  Check(chunked.size() <= bytes);
  for (Key key : chunked) Check(KnownKey(key));

  // A quiet line finishes whatever was pending, into one key (two for two
  // Escapes).
  KeyDecoder decoder;
  std::deque<Key> keys;
  for (const Chunk& chunk : chunks) decoder.Feed(chunk.bytes, chunk.at, keys);
  if (std::optional<Clock::time_point> deadline = decoder.Deadline()) {
    Check(*deadline == lastByte + KeyDecoder::kEscapeDelay);
    size_t before = keys.size();
    decoder.Flush(*deadline, keys);
    Check(keys.size() > before && keys.size() <= before + 2 && KnownKey(keys.back()));
  }
  Check(!decoder.Deadline().has_value());
  return 0;
}
