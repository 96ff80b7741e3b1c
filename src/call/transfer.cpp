/*
 * Chooses the state machine for a protocol: ASCII has makers of its own, while Xmodem and Ymodem
 * share the block makers, which are told the protocol to tell the two apart.
 */
#include "call/transfer.h"

#include "call/ascii.h"
#include "call/xmodem.h"

namespace lw::call {

std::unique_ptr<Transfer> MakeReceiver(Protocol protocol) {
  if (protocol == Protocol::kAscii) return ascii::MakeReceiver();
  return xmodem::MakeBlockReceiver(protocol);
}

std::unique_ptr<Transfer> MakeSender(Protocol protocol, std::string fileName, std::string content) {
  return MakeSender(protocol, std::move(fileName), std::move(content), Blocks::kDefault);
}

std::unique_ptr<Transfer> MakeSender(Protocol protocol, std::string fileName, std::string content,
                                     Blocks blocks) {
  // ASCII's sender takes only the content, so `fileName` and `blocks` have no effect here.
  if (protocol == Protocol::kAscii) return ascii::MakeSender(std::move(content));
  return xmodem::MakeBlockSender(protocol, blocks, std::move(fileName), std::move(content));
}

}  // namespace lw::call
