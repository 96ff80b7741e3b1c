// The download receivers under libFuzzer: any bytes from the board, in any
// pieces and at any times. The first byte picks Xmodem, Ymodem or ASCII;
// then each piece is one control byte and up to 128 bytes of data: its low
// seven bits are the data's length less one, its high bit moves the clock
// to the receiver's next deadline first (else 1 ms on). Once the bytes run
// out the clock moves on from deadline to deadline. Every run must end in a
// whole file, a refusal or a time-out, within a bounded number of steps.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "call/transfer.h"

namespace {

[[noreturn]] void Fail() {
  __builtin_trap();
}
// Says which check failed, for the finding's report.
void Check(bool holds, unsigned line = __builtin_LINE()) {
  if (holds) return;
  std::fprintf(stderr, "call_fuzz: check on line %u failed\n", line);
  Fail();
}

const std::filesystem::path& Downloads() {
  static const std::filesystem::path dir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "logwright-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Fail();
    return std::filesystem::path(pattern);
  }();
  return dir;
}

// The waits after the last byte that a receiver may take: ten errors in a
// row, each wait at most a purge and a block's wait, and the second EOT.
constexpr int kMostTicks = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  using lw::call::Micros;
  using lw::call::Protocol;
  const Protocol protocols[] = {Protocol::kXmodem, Protocol::kYmodem, Protocol::kAscii};
  Protocol protocol = protocols[data[0] % 3];
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::filesystem::path& dir = Downloads();
  auto receiver = lw::call::MakeReceiver(protocol, dir, "GAME.ZIP");
  Micros now{0};
  receiver->Start(now);
  while (!bytes.empty()) {
    auto control = static_cast<unsigned char>(bytes.front());
    bytes.remove_prefix(1);
    std::size_t length = std::min<std::size_t>((control & 0x7F) + 1, bytes.size());
    if ((control & 0x80) && receiver->Deadline() != Micros::max()) {
      Check(receiver->Deadline() >= now);
      now = receiver->Deadline();
      receiver->Tick(now);
    } else {
      now += std::chrono::milliseconds(1);
    }
    receiver->Feed(bytes.substr(0, length), now);
    bytes.remove_prefix(length);
    receiver->TakeOutput();
    receiver->TakeForeign();
  }
  for (int ticks = 0; !receiver->Finished(); ++ticks) {
    Check(ticks < kMostTicks);
    Check(receiver->Deadline() >= now);
    now = receiver->Deadline();
    receiver->Tick(now);
    receiver->TakeOutput();
  }
  // Whole or nothing: the files a receiver says it saved and no others,
  // none half-written. A batch that failed after its first files keeps those.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    ++files;
    std::string name = entry.path().filename().string();
    Check(name.front() != '.');
    Check(receiver->SavedAs().find(name) != std::string::npos);
    std::filesystem::remove(entry.path());
  }
  if (receiver->Succeeded()) Check(files > 0 && receiver->Bytes() >= 0);
  if (receiver->SavedAs().empty()) Check(files == 0);
  if (!receiver->Succeeded()) Check(!receiver->Why().empty());
  return 0;
}
