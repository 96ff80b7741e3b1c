// Our Ymodem receiver against lrzsz's own rb, both taking the same 10 MiB
// file from lrzsz's sb in the same run: the time of each, and how fast ours
// is beside rb's (speed_vs_rb above 1 is faster).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "call/peer.h"
#include "call/download.h"
#include "call/transfer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using lw::call::test::Peer;

// Times two Ymodem receivers on one file of random bytes and reports them as a pair. A scratch
// tree holds the file and a target directory for each receiver, and every round runs rb first and
// ours straight after, so both meet much the same machine. Each timing function empties its
// target, runs a transfer and returns seconds, or -1 on failure, which ends the benchmark.
constexpr std::size_t kFileSize = 10 * 1024 * 1024;

struct Place {
  fs::path root;
  Place() {
    // mkdtemp overwrites the X's in place, so pattern holds the real directory name afterwards.
    std::string pattern = (fs::temp_directory_path() / "logwright-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    for (const char* dir : {"send", "rb", "ours"}) fs::create_directory(root / dir);
    // The fixed seed gives the same bytes in every run, which keeps results comparable.
    std::mt19937 random(7);
    std::string content(kFileSize, '\0');
    for (char& c : content) c = static_cast<char>(random());
    std::ofstream(root / "send" / "BIG.BIN", std::ios::binary) << content;
  }
  ~Place() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // Without this, a file left by the previous round could satisfy the size check after a transfer
  // that wrote nothing.
  void Clear(const char* dir) {
    for (const auto& entry : fs::directory_iterator(root / dir)) fs::remove(entry.path());
  }
};

double RbSeconds(Place& place, const std::string& sb, const std::string& rb) {
  place.Clear("rb");
  int pair[2];
  // Close-on-exec keeps the raw descriptors from leaking into the programs started below; a stray
  // copy would hide the other side's hang-up.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
  Clock::time_point start = Clock::now();
  Peer receiver({rb, "-q", "-u"}, place.root / "rb", pair[1]);
  Peer sender({sb, "-q", "BIG.BIN"}, place.root / "send", pair[0]);
  // The parent must drop its own ends too, or neither program would see end of file when the other
  // exits.
  close(pair[0]);
  close(pair[1]);
  int received = receiver.Wait(120s);
  // Taken before waiting for sb, so the sender's own exit is not counted; OurSeconds does the
  // same.
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  sender.Wait(10s);
  // The size is looked at only after status 0, and under the upper-case name that -u makes rb
  // keep.
  if (received != 0 || fs::file_size(place.root / "rb" / "BIG.BIN") != kFileSize) return -1;
  return seconds;
}

double OurSeconds(Place& place, const std::string& sb) {
  place.Clear("ours");
  Clock::time_point start = Clock::now();
  Peer sender({sb, "-q", "BIG.BIN"}, place.root / "send");
  auto receiver = lw::call::MakeDownload(lw::call::Protocol::kYmodem, place.root / "ours", "");
  // Our receiver runs in this process, so only sb is started as a child here.
  lw::call::test::Pump(*receiver, sender.fd(), 120s);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  sender.Wait(10s);
  if (!receiver->Succeeded() || fs::file_size(place.root / "ours" / "BIG.BIN") != kFileSize)
    return -1;
  return seconds;
}

void BM_YmodemReceiveFromSb(benchmark::State& state) {
  std::string sb = lw::call::test::FindProgram("sb");
  std::string rb = lw::call::test::FindProgram("rb");
  if (sb.empty() || rb.empty()) {
    state.SkipWithError("lrzsz is not installed");
    return;
  }
  Place place;
  double rbTotal = 0;
  double ourTotal = 0;
  for (auto _ : state) {
    double rbSeconds = RbSeconds(place, sb, rb);
    double ourSeconds = OurSeconds(place, sb);
    if (rbSeconds < 0 || ourSeconds < 0) {
      state.SkipWithError("a transfer failed");
      return;
    }
    rbTotal += rbSeconds;
    ourTotal += ourSeconds;
    // Only our time goes to the library, so the reported time and byte rate are ours; rb appears
    // in the counters alone.
    state.SetIterationTime(ourSeconds);
  }
  double runs = static_cast<double>(state.iterations());
  state.counters["rb_s"] = rbTotal / runs;
  state.counters["ours_s"] = ourTotal / runs;
  // A ratio of totals: 6 s for rb against 4 s for ours gives 1.5.
  state.counters["speed_vs_rb"] = rbTotal / ourTotal;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFileSize);
}
// Exactly three rounds, so 30 MiB pass through each receiver.
BENCHMARK(BM_YmodemReceiveFromSb)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
