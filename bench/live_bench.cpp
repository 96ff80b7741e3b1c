// A download over loopback from the practice board, the binary's own
// --serve-board: log on, ask for GAME.ZIP by Ymodem, and time the transfer
// alone, from the receiver's first 'C' to the file at its name.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "call/live_line.h"
#include "e2e/served_board.h"
#include "script/lines.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Plays a scripted caller: each round opens a new line, answers the board's prompts in turn and
// then fetches one file. Text is gathered across arrivals, so a prompt split as "comm" and "and?"
// still matches. The five seconds apply to each arrival, not to the whole prompt. The gathered
// text is dropped on return, so anything that came after a matched prompt is not seen by the next
// call.
bool Answer(lw::call::LiveLine& line, std::string_view wait, std::string_view send) {
  std::string seen;
  while (seen.find(wait) == std::string::npos) {
    std::optional<lw::run::Arrival> arrival = line.Receive(line.Now() + lw::call::Micros(5s));
    if (!arrival) return false;
    seen += arrival->text;
  }
  line.Send(send);
  return true;
}

void BM_YmodemDownloadFromThePracticeBoard(benchmark::State& state) {
  lw::e2e::ServedBoard board;
  lw::call::SignalWatch signals({});
  const lw::lines::ProtocolCode* ymodem = nullptr;
  for (const lw::lines::ProtocolCode& protocol : lw::lines::kProtocols) {
    // The pointer is dereferenced for the transfer, so the table must keep an entry with the
    // letter Y.
    if (protocol.letter == 'Y') ymodem = &protocol;
  }
  for (auto _ : state) {
    // A new directory each round, so the size check cannot find an earlier round's file.
    lw::test::TempDir downloads;
    lw::call::LiveLine line({"127.0.0.1", board.Port()}, downloads.path(), signals, nullptr);
    line.Connect();
    // The order must follow the board's prompts; the first one that fails to come stops the chain.
    const bool asked = Answer(line, "o?", "Y Q NS \r") && Answer(line, "ame", "JOHN SMITH \r") &&
                       Answer(line, "ord", "SECRET \r") && Answer(line, "tinue", "\r") &&
                       Answer(line, "es?", "N \r") && Answer(line, "ommand?", "d GAME.ZIP Y \r");
    if (!asked) {
      state.SkipWithError("the practice board did not ask what the worked example answers");
      break;
    }
    std::vector<lw::run::Arrival> taken;
    const auto began = std::chrono::steady_clock::now();
    const lw::run::TransferResult got = line.ReceiveFile(*ymodem, "GAME.ZIP", taken);
    const auto took = std::chrono::steady_clock::now() - began;
    // 61440 bytes is 60 KiB, the expected size of GAME.ZIP; the byte rate below uses the same
    // number, so change both together.
    if (!got.received || std::filesystem::file_size(downloads.path() / "GAME.ZIP") != 61440) {
      state.SkipWithError(("the download failed: " + got.why).c_str());
      break;
    }
    // Log-on and hang-up stay out of the reported time because only this span is handed over.
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    line.HangUp();
  }
  state.SetBytesProcessed(state.iterations() * 61440);
}
BENCHMARK(BM_YmodemDownloadFromThePracticeBoard)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
