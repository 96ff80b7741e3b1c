/*
 * Picks the state machine for one side of a transfer: ASCII has its own pair, while Xmodem and
 * Ymodem share one block implementation, told apart by a batch flag.
 */
#include "call/transfer.h"

#include "call/ascii.h"
#include "call/xmodem.h"

namespace lw::call {

std::unique_ptr<Transfer> MakeReceiver(Protocol protocol, const std::filesystem::path& downloads,
                                       std::string_view scriptFileName) {
  if (protocol == Protocol::kAscii) return ascii::MakeReceiver(downloads, scriptFileName);
  return xmodem::MakeBlockReceiver(protocol == Protocol::kYmodem, downloads, scriptFileName);
}

std::unique_ptr<Transfer> MakeSender(Protocol protocol, std::string fileName, std::string content) {
  return MakeSender(protocol, std::move(fileName), std::move(content), Blocks::kDefault);
}

std::unique_ptr<Transfer> MakeSender(Protocol protocol, std::string fileName, std::string content,
                                     Blocks blocks) {
  if (protocol == Protocol::kAscii) return ascii::MakeSender(std::move(content));
  bool batch = protocol == Protocol::kYmodem;
  // A size asked for wins over the protocol: k128 keeps even Ymodem at 128 bytes, and only
  // kDefault lets batch decide.
  bool oneK = blocks == Blocks::k1024 || (blocks == Blocks::kDefault && batch);
  return xmodem::MakeBlockSender(batch, oneK, std::move(fileName), std::move(content));
}

}  // namespace lw::call
