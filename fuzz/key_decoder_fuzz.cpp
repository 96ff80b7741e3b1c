// The key decoder alone under libFuzzer: any bytes, cut into reads of any
// size arriving at any times, with the host's polls in between. The input is
// a series of chunks, each a control byte and then up to eight bytes of the
// terminal's: the control byte's low three bits give the chunk's length less
// one, the others the quiet time before it, in steps of 8 ms up to 248 ms,
// so that the escape delay is crossed both ways.
//
// What must hold, besides no crash:
// - every key is one the PC program knows, and no more keys than bytes;
// - for input typed ahead, the reads' sizes do not matter: the same bytes at
//   the same times give the same keys whether read in the chunks or one byte
//   at a time;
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
  return key == lw::kBackspace || key == lw::kEnter || key == lw::kEscape ||
         (key >= 32 && key <= 126) || key == lw::kLeftArrow || key == lw::kOtherKey;
}

// The host polls between reads: halfway through each quiet time.
Clock::time_point PollBefore(const Chunk& chunk, Clock::time_point previous) {
  return previous + (chunk.at - previous) / 2;
}

std::deque<Key> InChunks(const std::vector<Chunk>& chunks, Clock::time_point start,
                         KeyDecoder::Arrival arrival) {
  KeyDecoder decoder;
  std::deque<Key> keys;
  Clock::time_point previous = start;
  for (const Chunk& chunk : chunks) {
    decoder.Flush(PollBefore(chunk, previous), keys);
    decoder.Feed(chunk.bytes, chunk.at, keys, arrival);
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
        // A pending sequence is given up by now: at most one key for it.
        size_t before = keys.size();
        decoder.Flush(chunk.at, keys);
        Check(keys.size() - before <= 1);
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

  std::deque<Key> chunked = InChunks(chunks, start, KeyDecoder::Arrival::kAmongOthers);
  std::deque<Key> single = ByteByByte(chunks, start);
  Check(chunked == single);
  Check(chunked.size() <= bytes);
  for (Key key : chunked) Check(KnownKey(key));
  // Each read alone while the program waits: Escape and a character in one
  // read are one Alt key, so here the reads' sizes do matter.
  std::deque<Key> waited = InChunks(chunks, start, KeyDecoder::Arrival::kAloneWhileWaiting);
  Check(waited.size() <= bytes);
  for (Key key : waited) Check(KnownKey(key));

  // A quiet line finishes whatever was pending, into one key at most.
  KeyDecoder decoder;
  std::deque<Key> keys;
  for (const Chunk& chunk : chunks) decoder.Feed(chunk.bytes, chunk.at, keys);
  if (std::optional<Clock::time_point> deadline = decoder.Deadline()) {
    Check(*deadline == lastByte + KeyDecoder::kEscapeDelay);
    size_t before = keys.size();
    decoder.Flush(*deadline, keys);
    Check(keys.size() == before + 1 && KnownKey(keys.back()));
  }
  Check(!decoder.Deadline().has_value());
  return 0;
}
