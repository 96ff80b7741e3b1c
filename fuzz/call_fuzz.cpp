// The download receivers under libFuzzer: any bytes from the board, in any
// pieces and at any times. The first byte picks Xmodem, Ymodem or ASCII;
// then each piece is one control byte and up to 128 bytes of data: its low
// seven bits are the data's length less one, its high bit moves the clock
// to the receiver's next deadline first (else 1 ms on). Once the bytes run
// out the clock moves on from deadline to deadline. Every run must end in a
// whole file, a refusal or a time-out, within a bounded number of steps, and
// what the receiver says it received must hang together. No file is written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// The receiver's events in order: each file begins, has its data, and ends
// or is refused; no data outside a file.
struct Events {
  bool inFile = false;
  int ended = 0;
  int refused = 0;
  long long data = 0;

  void Take(lw::call::Transfer& receiver) {
    using lw::call::FileEvent;
    for (const FileEvent& event : receiver.TakeEvents()) {
      switch (event.kind) {
        case FileEvent::kBegins:
          Check(!inFile);
          inFile = true;
          break;
        case FileEvent::kData:
          Check(inFile && !event.bytes.empty());
          data += static_cast<long long>(event.bytes.size());
          break;
        case FileEvent::kEnds:
          Check(inFile);
          inFile = false;
          ++ended;
          break;
        case FileEvent::kRefused:
          Check(inFile && !event.why.empty());
          inFile = false;
          ++refused;
          break;
      }
    }
  }
};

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
  auto receiver = lw::call::MakeReceiver(protocol);
  Events events;
  Micros now{0};
  receiver->Start(now);
  events.Take(*receiver);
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
    events.Take(*receiver);
  }
  for (int ticks = 0; !receiver->Finished(); ++ticks) {
    Check(ticks < kMostTicks);
    Check(receiver->Deadline() >= now);
    now = receiver->Deadline();
    receiver->Tick(now);
    receiver->TakeOutput();
    events.Take(*receiver);
  }
  // Whole or nothing: an ended transfer leaves no file open; one that worked
  // ended at least one file whole, one that failed says why. The bytes it
  // counts are the data it handed out.
  Check(!events.inFile);
  if (receiver->Succeeded()) Check(events.ended > 0);
  if (!receiver->Succeeded()) Check(!receiver->Why().empty());
  Check(receiver->Bytes() == events.data);
  return 0;
}
