// The dry run under libFuzzer: any bytes as a script file, read, played on
// the board its own lines describe and on one other set-up, and printed.
// Every run must end, within a bounded call on the virtual clock, with one
// of the dry run's outcomes: read or refused, passed or failed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string_view>

#include "board/board.h"
#include "dryrun/dry_run.h"
#include "run/interpreter.h"
#include "board/traits.h"

namespace {

[[noreturn]] void Fail() {
  __builtin_trap();
}
void Check(bool holds) {
  if (!holds) Fail();
}

// A statement may begin just before the limit: a whole transfer, or a send
// of every byte of the file.
lw::run::Micros LongestCall(size_t size) {
  return lw::run::kMaxCall + std::chrono::minutes(10) +
         lw::board::CharTime(static_cast<long>(size));
}

// What the dry run prints is UTF-8 that no terminal acts on: no control
// byte but the line end, whatever bytes the script held.
void CheckCleanText(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80             ? 1
                          : (lead & 0xE0) == 0xC0 ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                                                  : 0;
    Check(length != 0 && at + length <= text.size());
    Check(lead >= 0x80 || lead == '\n' || (lead >= 32 && lead != 127));
    for (size_t i = 1; i < length; ++i) {
      Check((static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80);
    }
    at += length;
  }
}

void CheckReport(const lw::dryrun::Report& report, size_t size) {
  const lw::run::Micros longest = LongestCall(size);
  const lw::run::Verdict& verdict = report.verdict;
  Check(verdict.length >= lw::run::Micros(0) && verdict.length <= longest);
  Check(verdict.passed != verdict.failure.has_value());
  if (verdict.failure) Check(verdict.failure->line >= 1 && !verdict.failure->why.empty());
  for (const lw::run::Event& event : report.events) {
    Check(event.at >= lw::run::Micros(0) && event.at <= longest);
  }
  std::ostringstream out;
  lw::dryrun::PrintReport(out, report, lw::run::Password::kHidden);
  Check(out.str().find("\nverdict: ") != std::string::npos);
  CheckCleanText(out.str());
  if (std::getenv("LOGWRIGHT_FUZZ_SHOW") != nullptr) std::cerr << out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  lw::run::ReadResult read = lw::run::ParseScript(bytes, "FUZZ.SCR");
  if (!read.script) {
    // Refused: exit status 2, always with a message naming the file.
    Check(read.error.rfind("FUZZ.SCR:", 0) == 0);
    return 0;
  }
  const lw::run::Script& script = *read.script;
  lw::dryrun::ScriptWarnings(script);
  const lw::board::Traits own = lw::board::DeriveTraits(script);
  CheckReport(lw::dryrun::DryRunScript(script, own), size);
  std::vector<lw::board::Traits> boards = lw::board::AllBoards(own, {});
  CheckReport(lw::dryrun::DryRunScript(script, boards[size % boards.size()]), size);
  return 0;
}
