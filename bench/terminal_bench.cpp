// The real binary in a pseudo-terminal: what the terminal backend sends, how
// fast a typed key comes back, and how much memory a whole run takes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "pty_session.h"
#include "support/worked_example.h"

namespace lw::bench {
namespace {

using std::chrono::duration;
using std::chrono::seconds;

// The banner takes ten seconds; the title screen follows.
constexpr milliseconds kStartLimit{30'000};
// Longer than any step of an opening animation, shorter than a clock second.
constexpr milliseconds kSettled{300};
constexpr std::string_view kTitlePrompt = "Hit a Key.";

bool HaveBinary(benchmark::State& state) {
  if (access(LOGWRIGHT_BINARY, X_OK) == 0) return true;
  state.SkipWithError("the logwright binary is missing");
  return false;
}

double Percentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  auto index = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[index];
}

// The bytes of the title screen's first paint: everything after the banner's
// last pause, which is the longest quiet stretch before the title.
size_t TitlePaintBytes(const PtySession& pty) {
  const auto& chunks = pty.chunks();
  size_t start = 0;
  for (size_t i = 1; i < chunks.size(); ++i) {
    if (chunks[i].at - chunks[i - 1].at >= std::chrono::milliseconds(2'000)) start = i;
  }
  size_t bytes = 0;
  for (size_t i = start; i < chunks.size(); ++i) bytes += chunks[i].bytes;
  return bytes;
}

// Key to echo: a letter, timed from writing it until it shows, then
// Backspace to take it away again; 300 times. Empty when a letter never shows.
std::vector<double> EchoMicros(PtySession& pty) {
  std::vector<double> micros;
  for (int i = 0; i < 300; ++i) {
    char letter = static_cast<char>('c' + i % 20);
    size_t from = pty.plain().text().size();
    auto sent = Clock::now();
    pty.Send(std::string(1, letter));
    if (!pty.WaitForText(std::string(1, letter), from, seconds(2))) return {};
    micros.push_back(duration<double, std::micro>(Clock::now() - sent).count());
    pty.Send("\x7f");
    pty.ReadUntilQuiet(milliseconds(3), seconds(2));
  }
  return micros;
}

// The same round trip through `cat` on a raw terminal: what the machine and
// its pseudo-terminals cost before the program does anything.
std::vector<double> CatEchoMicros() {
  ScratchDir dir;
  PtySession pty({"/bin/sh", "-c", "stty raw -echo && exec cat"}, dir.path());
  pty.ReadUntil(Clock::now() + milliseconds(300));
  std::vector<double> micros = EchoMicros(pty);
  pty.Signal(SIGKILL);
  rusage usage{};
  pty.Finish(usage);
  return micros;
}

// One session: the title screen, the file-name prompt and the help window.
void BM_TerminalOutputAndEcho(benchmark::State& state) {
  if (!HaveBinary(state)) return;
  for (auto _ : state) {
    ScratchDir dir;
    PtySession pty({LOGWRIGHT_BINARY}, dir.path());
    if (!pty.WaitForText(kTitlePrompt, 0, kStartLimit)) {
      state.SkipWithError("the title screen did not come");
      return;
    }
    pty.ReadUntilQuiet(kSettled, seconds(2));
    double titlePaint = static_cast<double>(TitlePaintBytes(pty));

    // The clock: three seconds of the title screen waiting for a key.
    auto clockStart = Clock::now();
    size_t clockBytes = pty.ReadUntil(clockStart + seconds(3));
    double clockPerSecond = static_cast<double>(clockBytes) / 3.0;

    // A full repaint of the 80 x 25 screen, as after a resize; the smaller
    // of two, in case a clock second fell into one.
    size_t repaint = SIZE_MAX;
    for (int i = 0; i < 2; ++i) {
      pty.Signal(SIGWINCH);
      repaint = std::min(repaint, pty.ReadUntilQuiet(milliseconds(100), seconds(2)));
    }

    // The key that ends the title screen starts the name; then the wipe.
    pty.Send("b");
    pty.ReadUntilQuiet(kSettled, seconds(3));

    // Key to echo at the file-name prompt.
    std::vector<double> echoMicros = EchoMicros(pty);
    if (echoMicros.empty()) {
      state.SkipWithError("a typed letter did not come back");
      return;
    }

    // A name, the Telix options screen, and the help window opening over it.
    pty.Send("\x1b");
    pty.ReadUntilQuiet(kSettled, seconds(2));
    size_t from = pty.plain().text().size();
    pty.Send("BENCH\r");
    if (!pty.WaitForText("Standalone Script Help!", from, seconds(5))) {
      state.SkipWithError("the Telix options screen did not come");
      return;
    }
    pty.ReadUntilQuiet(kSettled, seconds(3));
    auto helpStart = Clock::now();
    pty.Send("?");
    size_t helpOpen = pty.ReadUntilQuiet(kSettled, seconds(5));
    double helpSeconds = duration<double>(Clock::now() - helpStart).count() - 0.3;
    pty.Send(" ");
    size_t helpRemove = pty.ReadUntilQuiet(kSettled, seconds(3));

    // Escape at the stand-alone question ends the program.
    pty.Send("\x1b");
    pty.ReadToEnd(seconds(5));
    rusage usage{};
    if (pty.Finish(usage) != 0) {
      state.SkipWithError("the program did not end with status 0");
      return;
    }

    state.counters["title_paint_B"] = titlePaint;
    state.counters["full_repaint_B"] = static_cast<double>(repaint);
    state.counters["clock_B_per_s"] = clockPerSecond;
    state.counters["clock_per_repaint"] = clockPerSecond / static_cast<double>(repaint);
    state.counters["help_open_B"] = static_cast<double>(helpOpen);
    state.counters["help_open_ms"] = helpSeconds * 1000.0;
    state.counters["help_remove_B"] = static_cast<double>(helpRemove);
    state.counters["echo_p50_us"] = Percentile(echoMicros, 0.50);
    state.counters["echo_p99_us"] = Percentile(echoMicros, 0.99);
    state.counters["echo_max_us"] = Percentile(echoMicros, 1.0);
    std::vector<double> catMicros = CatEchoMicros();
    if (!catMicros.empty()) {
      state.counters["cat_echo_p50_us"] = Percentile(catMicros, 0.50);
      state.counters["cat_echo_p99_us"] = Percentile(catMicros, 0.99);
    }
  }
}
BENCHMARK(BM_TerminalOutputAndEcho)->Iterations(1)->Unit(benchmark::kSecond);

// The peak resident memory of a whole run with the worked example's keys,
// from /usr/bin/time -v where it is installed, and from wait4 in any case.
void BM_PeakResidentMemory(benchmark::State& state) {
  if (!HaveBinary(state)) return;
  for (auto _ : state) {
    ScratchDir dir;
    std::string report = dir.path() + "/time.txt";
    bool haveTime = access("/usr/bin/time", X_OK) == 0;
    std::vector<std::string> argv = {LOGWRIGHT_BINARY};
    if (haveTime) argv = {"/usr/bin/time", "-v", "-o", report, LOGWRIGHT_BINARY};
    PtySession pty(argv, dir.path());
    if (!pty.WaitForText(kTitlePrompt, 0, kStartLimit)) {
      state.SkipWithError("the title screen did not come");
      return;
    }
    pty.Send(lw::test::kWorkedExampleKeys);
    pty.ReadToEnd(seconds(90));
    rusage usage{};
    if (pty.Finish(usage) != 0) {
      state.SkipWithError("the program did not end with status 0");
      return;
    }
    if (ReadWhole(dir.path() + "/" + std::string(lw::test::kWorkedExampleFile)).empty()) {
      state.SkipWithError("the run wrote no script");
      return;
    }
    state.counters["wait4_maxrss_kB"] = static_cast<double>(usage.ru_maxrss);
    if (haveTime) {
      std::string text = ReadWhole(report);
      std::string_view label = "Maximum resident set size (kbytes): ";
      size_t at = text.find(label);
      if (at != std::string::npos) {
        state.counters["time_v_maxrss_kB"] = std::stod(text.substr(at + label.size()));
      }
    }
  }
}
BENCHMARK(BM_PeakResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lw::bench
