// The core on the virtual host: a whole questionnaire, one pop-up window, and
// the dry run of the worked example's script on its own board and on all.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "driver/main_cycle.h"
#include "dryrun/dry_run.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/pc.h"
#include "screen/window_text.h"
#include "screen/windows.h"
#include "support/quiet_host.h"
#include "support/virtual_host.h"
#include "support/worked_example.h"

namespace lw::bench {
namespace {

// The worked example from the banner to the end of the closing screens,
// which take about 40 seconds of virtual time.
void BM_WorkedExampleRun(benchmark::State& state) {
  for (auto _ : state) {
    test::VirtualHost host;
    host.Type(test::kWorkedExampleKeys);
    RunResult result = RunLogwright(host);
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    bool complete = result.exitStatus == 0 &&
                    host.files.Contents(std::string(test::kWorkedExampleFile)).size() > 0;
    state.ResumeTiming();
    if (!complete) {
      state.SkipWithError("the worked example did not write its script");
      return;
    }
  }
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorkedExampleRun)->Unit(benchmark::kMicrosecond);

using test::QuietHost;

// The stand-alone help window: growing from its centre in ten steps, its
// shadow, and the screen beneath put back.
void BM_HelpWindowOpenAndRemove(benchmark::State& state) {
  QuietHost host;
  auto pc = std::make_unique<Pc>(host);
  auto windows = std::make_unique<WindowStack>();
  for (auto _ : state) {
    OpenWindow(*pc, *windows, 1, 1, 19, 76, ColorAttr(15, 4), BoxFrame::kSingle,
               Shadow::kLowerRight, Animation::kExplode);
    RemoveWindow(*pc, *windows);
    benchmark::ClobberMemory();
  }
  state.counters["pairs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HelpWindowOpenAndRemove)->Unit(benchmark::kMicrosecond);

// The worked example's script in a file of its own, as the dry run reads it.
class ScriptOnDisk {
 public:
  ScriptOnDisk() : path_(std::filesystem::temp_directory_path() / "logwright_bench_MYBOARD.SCR") {
    std::ofstream file(path_, std::ios::binary);
    for (const std::string& line : test::WorkedExampleLines()) file << line << "\r\n";
  }
  ~ScriptOnDisk() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  std::string name() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// One whole dry run, from reading the file to the printed verdict.
void DryRun(benchmark::State& state, bool allBoards, int expected) {
  ScriptOnDisk script;
  dryrun::DryRunOptions options;
  options.file = script.name();
  options.allBoards = allBoards;
  for (auto _ : state) {
    std::ostringstream out;
    std::ostringstream err;
    int status = dryrun::RunDryRun(options, out, err);
    benchmark::DoNotOptimize(status);
    if (status != expected) {
      state.SkipWithError("the dry run did not end as it should");
      return;
    }
  }
  state.counters["runs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Must stay under 5 ms.
void BM_DryRunWorkedExample(benchmark::State& state) {
  DryRun(state, false, 0);
}
BENCHMARK(BM_DryRunWorkedExample)->Unit(benchmark::kMillisecond);

// Every set-up of the board, 96 calls: must stay under 100 ms.
void BM_DryRunAllBoards(benchmark::State& state) {
  DryRun(state, true, 1);
}
BENCHMARK(BM_DryRunAllBoards)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lw::bench
