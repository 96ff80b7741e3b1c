// The core on the virtual host: a whole questionnaire, and one pop-up window.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "driver/main_cycle.h"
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
    OpenWindow(*pc, *windows, 1, 1, 19, 76, ColorAttr(15, 4), 1, 2, 1);
    RemoveWindow(*pc, *windows);
    benchmark::ClobberMemory();
  }
  state.counters["pairs_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HelpWindowOpenAndRemove)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lw::bench
