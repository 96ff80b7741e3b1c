// The board's screen drawing a flood: 10 MiB of what boards send (coloured
// text, frames, cursor moves, erasing, lines scrolling off the top) fed in
// reads of 4 KiB, as they come off the line, the rows scrolled off taken
// after every read as the call does.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "ansi/emulator.h"

namespace lw::bench {
namespace {

constexpr size_t kFloodBytes = 10u << 20;
constexpr size_t kReadBytes = 4096;

const std::string& Flood() {
  static const std::string flood = [] {
    const std::string menu[] = {
        "\x1b[0;1;33;44m\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\x1b[0m\r\n",
        "\x1b[1;36m(\x1b[37mR\x1b[36m)\x1b[0;36mead messages   "
        "\x1b[1m(\x1b[37mD\x1b[36m)\x1b[0;36mownload "
        "files \x1b[1m(\x1b[37mG\x1b[36m)\x1b[0;36moodbye\r\n",
        "\x1b[32mFILE0001.ZIP    123456  01-01-90  A file of the board's own, described at "
        "length\r\n",
        "\x1b[s\x1b[1;60H\x1b[1;31;47m Time left: 42 \x1b[0m\x1b[u",
        "Plain text the way most of a board's screens are: letters, digits 0123456789, "
        "punctuation.\r\n",
        "\x1b[12;20H\x1b[K\x1b[5;35mPress Enter\x1b[0m\x1b[2A\x1b[10C\x1b[3D\t\x08\r\n",
        "\x1b[2J\x1b[H\x1b[44m\x1b[2K\x1b[1;37m  Main Board Command?\x1b[0m \x1b[24;1H\n",
    };
    std::string s;
    s.reserve(kFloodBytes + 256);
    for (size_t i = 0; s.size() < kFloodBytes; ++i) s += menu[i % std::size(menu)];
    s.resize(kFloodBytes);
    return s;
  }();
  return flood;
}

void BM_AnsiFlood(benchmark::State& state) {
  const std::string& flood = Flood();
  Video video;
  ansi::Emulator emulator(video);
  size_t rows = 0;
  for (auto _ : state) {
    for (size_t at = 0; at < flood.size(); at += kReadBytes) {
      emulator.Feed(std::string_view(flood).substr(at, kReadBytes));
      rows += emulator.TakeScrolledOff().size();
    }
    benchmark::DoNotOptimize(video.cells().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * flood.size()));
  state.counters["rows_scrolled_off_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnsiFlood)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lw::bench
