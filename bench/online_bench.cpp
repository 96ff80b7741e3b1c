// A call on the screen: a flood from the board over loopback (how often the
// screen is drawn, how soon after the last byte it shows all of it), the
// echo of a typed key beside Debian's telnet client, and the idle screen's
// processor time.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <deque>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "call/connection.h"
#include "call/own_board.h"
#include "call/live_line.h"
#include "e2e/served_board.h"
#include "host/live_host.h"
#include "online/online_call.h"
#include "online/screen_call_posix.h"
#include "pty_session.h"
#include "support/loopback.h"
#include "support/virtual_host.h"

namespace lw::bench {
namespace {

using std::chrono::duration;
using std::chrono::seconds;

constexpr size_t kFloodBytes = 10u << 20;
constexpr std::string_view kFloodEnd = "FLOOD-END";

double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

using call::test::OwnBoard;

// 10 MiB of a board's ANSI screen: coloured lines, a cursor move now and
// then, and the mark of its end last.
std::string Flood() {
  std::string flood;
  flood.reserve(kFloodBytes + 64);
  for (long line = 0; flood.size() < kFloodBytes; ++line) {
    flood += "\x1b[1;3" + std::to_string(line % 8) + "m" + std::to_string(line) +
             " \xcd\xcd The board's text, line after line, as fast as it comes \x1b[0m\r\n";
    if (line % 50 == 0) flood += "\x1b[s\x1b[1;60H\x1b[7m status \x1b[u\x1b[0m";
  }
  flood += std::string(kFloodEnd) + "\r\n";
  return flood;
}

// Sends the flood once the caller is there, notes when its last byte left,
// and keeps the line up until the caller goes.
struct Flooder {
  // With a pace, the flood goes in pieces of 64 KiB that many apart, so
  // that it lasts long enough for the frame rate to show.
  milliseconds pace{0};
  std::atomic<bool> sent = false;
  Clock::time_point lastByte{};
  void operator()(call::Connection& connection) {
    connection.Wait(Clock::now() + milliseconds(200));  // the caller's telnet options
    const std::string flood = Flood();
    if (pace.count() == 0) {
      connection.Send(flood);
    } else {
      constexpr size_t kPiece = 64 << 10;
      for (size_t at = 0; at < flood.size(); at += kPiece) {
        connection.Send(std::string_view(flood).substr(at, kPiece));
        if (at + kPiece < flood.size()) std::this_thread::sleep_for(pace);
      }
    }
    lastByte = Clock::now();
    sent = true;
    const auto until = Clock::now() + seconds(30);
    while (connection.Open() && Clock::now() < until) {
      connection.Wait(until);
      connection.TakeData();
    }
  }
};

// The screen on a host of the bench's own: the board's socket and nothing
// else watched, every frame shown counted with its time.
class CountingHost : public LiveHost {
 public:
  DateTime Now() override { return {}; }
  void Tone(int, int) override {}
  FileSystem& Files() override { return files_; }
  void Show() override {
    if (video() == nullptr) return;
    const auto& cells = video()->cells();
    if (!std::equal(cells.begin(), cells.begin() + 24 * Video::kCols, last_.begin())) {
      std::copy(cells.begin(), cells.end(), last_.begin());
      frames.push_back(Clock::now());
      std::string text;
      for (int i = 0; i < 24 * Video::kCols; ++i) text += static_cast<char>(cells[i] & 0xFF);
      if (!endShown && text.find(kFloodEnd) != std::string::npos) endShown = Clock::now();
    }
  }
  std::vector<Clock::time_point> frames;
  std::optional<Clock::time_point> endShown;
  std::function<bool()> done;  // when true, the caller presses Alt-X

 private:
  void PollOnce(Clock::time_point wake) override {
    if (done && done()) {
      std::deque<Key> exit = {AltKey('x')};
      keys().Push(exit);
      return;
    }
    const auto left = std::max(Clock::duration::zero(), wake - Clock::now());
    const int ms = wake == Clock::time_point::max()
                       ? 200
                       : static_cast<int>(std::min<long long>(
                             200, std::chrono::ceil<milliseconds>(left).count()));
    pollfd fd{watched(), POLLIN, 0};
    if (poll(&fd, watched() >= 0 ? 1 : 0, ms) > 0) MarkWatchedReady();
  }
  bool Fits() const override { return true; }

  test::MemoryFileSystem files_;
  std::array<uint16_t, Video::kCells> last_{};
};

// The flood drawn in this process on the real line: the frames counted, the
// most in any one second, and how long after the last byte all of it showed.
void BM_OnlineFloodFrames(benchmark::State& state) {
  for (auto _ : state) {
    Flooder flooder;
    flooder.pace = milliseconds(state.range(0));
    OwnBoard board(std::ref(flooder));
    call::SignalWatch signals({});
    call::LiveLine line({"127.0.0.1", board.Port()}, ".", signals, nullptr);
    line.Connect();
    CountingHost host;
    const auto began = Clock::now();
    host.done = [&] { return host.endShown.has_value() || Clock::now() - began > seconds(30); };
    online::LiveLink link(line, host);
    Pc pc(host);
    online::CallSettings settings;
    settings.address = "127.0.0.1";
    online::RunOnline(pc, link, std::move(settings));
    line.Close();
    for (int i = 0; i < 100 && !flooder.sent; ++i) std::this_thread::sleep_for(milliseconds(10));
    if (!host.endShown || !flooder.sent) {
      state.SkipWithError("the end of the flood never showed");
      return;
    }
    size_t most = 0;
    for (size_t i = 0, j = 0; i < host.frames.size(); ++i) {
      while (host.frames[i] - host.frames[j] >= seconds(1)) ++j;
      most = std::max(most, i - j + 1);
    }
    const double took = duration<double>(flooder.lastByte - began).count();
    state.counters["flood_MiB"] = static_cast<double>(kFloodBytes) / (1 << 20);
    state.counters["flood_s"] = took;
    state.counters["frames"] = static_cast<double>(host.frames.size());
    state.counters["most_frames_in_1s"] = static_cast<double>(most);
    state.counters["end_shown_after_last_byte_ms"] =
        duration<double, std::milli>(*host.endShown - flooder.lastByte).count();
  }
}
// At once, and paced to last about three seconds.
BENCHMARK(BM_OnlineFloodFrames)->Arg(0)->Arg(18)->Iterations(1)->Unit(benchmark::kSecond);

// The same flood through the built binary in a pseudo-terminal: how long
// after the board's last byte its end is on the terminal.
void BM_OnlineFloodInATerminal(benchmark::State& state) {
  for (auto _ : state) {
    Flooder flooder;
    OwnBoard board(std::ref(flooder));
    ScratchDir dir;
    PtySession pty({LOGWRIGHT_BINARY, "--call", "127.0.0.1:" + std::to_string(board.Port())},
                   dir.path());
    if (!pty.WaitForText(kFloodEnd, 0, milliseconds(60'000)) || !flooder.sent) {
      state.SkipWithError("the end of the flood never showed");
      return;
    }
    const auto shown = Clock::now();
    pty.Send("\x1bx");  // Alt-X
    pty.ReadToEnd(milliseconds(3000));
    if (!pty.ended()) pty.Signal(SIGTERM);
    pty.ReadToEnd(milliseconds(3000));
    rusage usage{};
    pty.Finish(usage);
    state.counters["end_shown_after_last_byte_ms"] =
        duration<double, std::milli>(shown - flooder.lastByte).count();
    state.counters["terminal_MiB"] = static_cast<double>(pty.totalBytes()) / (1 << 20);
  }
}
BENCHMARK(BM_OnlineFloodInATerminal)->Iterations(1)->Unit(benchmark::kSecond);

// A letter typed at the practice board's prompt, timed until its echo is on
// the terminal, then rubbed out. Empty when the echo did not come.
std::optional<double> EchoMicros(PtySession& pty) {
  const size_t from = pty.plain().text().size();
  const auto sent = Clock::now();
  pty.Send("q");
  if (!pty.WaitForText("q", from, seconds(2))) return std::nullopt;
  const double micros = duration<double, std::micro>(Clock::now() - sent).count();
  pty.Send("\x7f");
  pty.ReadUntilQuiet(milliseconds(20), seconds(2));
  return micros;
}

// Both callers at the practice board's first prompt at once, a key to each
// in turn, so that whatever else the machine does weighs on both alike; the
// medians of 200 keys each.
void BM_OnlineKeyEchoBesideTelnet(benchmark::State& state) {
  for (auto _ : state) {
    e2e::ServedBoard board;
    ScratchDir dir;
    PtySession ours({LOGWRIGHT_BINARY, "--call", board.Address()}, dir.path());
    PtySession telnet({"/usr/bin/telnet", "127.0.0.1", std::to_string(board.Port())}, dir.path());
    if (!ours.WaitForText("(Enter)=no?", 0, seconds(10)) ||
        !telnet.WaitForText("(Enter)=no?", 0, seconds(10))) {
      state.SkipWithError("the board's first prompt did not come");
      return;
    }
    ours.ReadUntilQuiet(milliseconds(300), seconds(2));
    telnet.ReadUntilQuiet(milliseconds(300), seconds(2));
    std::vector<double> oursMicros, telnetMicros;
    for (int i = 0; i < 200; ++i) {
      const std::optional<double> a = EchoMicros(ours);
      const std::optional<double> b = EchoMicros(telnet);
      if (!a || !b) {
        state.SkipWithError("a typed letter did not come back");
        return;
      }
      oursMicros.push_back(*a);
      telnetMicros.push_back(*b);
    }
    for (PtySession* pty : {&ours, &telnet}) {
      pty->Signal(SIGTERM);
      pty->ReadToEnd(milliseconds(2000));
      rusage usage{};
      pty->Finish(usage);
    }
    state.counters["echo_p50_us"] = Median(oursMicros);
    state.counters["telnet_echo_p50_us"] = Median(telnetMicros);
    state.counters["ratio"] = Median(oursMicros) / Median(telnetMicros);
  }
}
BENCHMARK(BM_OnlineKeyEchoBesideTelnet)->Iterations(1)->Unit(benchmark::kSecond);

// The idle screen: at the practice board's first prompt, nothing typed, for
// 30 seconds; the processor time the program took meanwhile, to the
// nanosecond as the scheduler counts it.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  long long onCpu = -1;
  stat >> onCpu;
  return static_cast<double>(onCpu) / 1e9;
}

void BM_OnlineIdleCpu(benchmark::State& state) {
  for (auto _ : state) {
    e2e::ServedBoard board;
    ScratchDir dir;
    PtySession pty({LOGWRIGHT_BINARY, "--call", board.Address()}, dir.path());
    if (!pty.WaitForText("(Enter)=no?", 0, seconds(10))) {
      state.SkipWithError("the board's first prompt did not come");
      return;
    }
    pty.ReadUntilQuiet(milliseconds(500), seconds(2));
    const double before = CpuSeconds(pty.pid());
    const auto start = Clock::now();
    const size_t bytes = pty.ReadUntil(start + seconds(30));
    const double cpu = CpuSeconds(pty.pid()) - before;
    const double wall = duration<double>(Clock::now() - start).count();
    pty.Send("\x1bx");
    pty.ReadToEnd(milliseconds(3000));
    if (!pty.ended()) pty.Signal(SIGTERM);
    pty.ReadToEnd(milliseconds(3000));
    rusage usage{};
    pty.Finish(usage);
    state.counters["idle_cpu_percent"] = 100.0 * cpu / wall;
    state.counters["idle_B_per_s"] = static_cast<double>(bytes) / wall;
  }
}
BENCHMARK(BM_OnlineIdleCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace lw::bench
