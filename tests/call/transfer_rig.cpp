/*
 * Connects two transfers in memory and runs them on a simulated clock. Output passes through a
 * fault before it is fed to the other side, and time stands still while pieces move; once both
 * sides are quiet the clock jumps to the nearest deadline. Small helpers list a directory, read a
 * file and build a header for the tests.
 */
#include "call/transfer_rig.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "call/xmodem.h"

namespace lw::call::test {

Played Play(Transfer& sender, Transfer& receiver, const Fault& toReceiver, const Fault& toSender,
            Micros senderStart) {
  Played played;
  Micros now{0};
  receiver.Start(now);
  bool senderStarted = false;
  int toReceiverIndex = 0;
  int toSenderIndex = 0;
  for (; played.steps < 1'000'000; ++played.steps) {
    if (!senderStarted && now >= senderStart) {
      sender.Start(now);
      senderStarted = true;
    }
    bool moved = false;
    if (senderStarted) {
      if (std::string out = sender.TakeOutput(); !out.empty()) {
        moved = true;
        if (toReceiver) out = toReceiver(std::move(out), toReceiverIndex++);
        if (!out.empty()) receiver.Feed(out, now);
      }
    }
    // Output from before the sender starts still passes its fault and is numbered, then is lost.
    if (std::string out = receiver.TakeOutput(); !out.empty()) {
      moved = true;
      if (toSender) out = toSender(std::move(out), toSenderIndex++);
      if (!out.empty() && senderStarted) sender.Feed(out, now);
    }
    played.foreign += receiver.TakeForeign();
    if (moved) continue;
    if (receiver.Finished() && (sender.Finished() || !senderStarted)) break;
    // With the receiver's deadline at 3 s and the sender due at 10 s, the clock goes to 3 s.
    Micros next = std::min(receiver.Deadline(), senderStarted ? sender.Deadline() : senderStart);
    if (next == Micros::max()) break;
    // A deadline already past must not turn the clock back.
    now = std::max(now, next);
    receiver.Tick(now);
    if (senderStarted) sender.Tick(now);
  }
  played.end = now;
  return played;
}

std::set<std::string> Names(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string YmodemHeader(std::string fields) {
  return xmodem::MakeBlock(0, fields, Blocks::k128, xmodem::BlockCheck::kCrc16, '\0');
}

}  // namespace lw::call::test
