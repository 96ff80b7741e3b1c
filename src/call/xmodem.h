#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "call/transfer.h"

// What the Xmodem family's receivers and senders share: its bytes, its block
// check and its waits.
namespace lw::call::xmodem {

using namespace std::chrono_literals;

constexpr char kSoh = 0x01;  // a block of 128 bytes follows
constexpr char kStx = 0x02;  // a block of 1024
constexpr char kEot = 0x04;
constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
constexpr char kCan = 0x18;
constexpr char kCrcWanted = 'C';
constexpr char kSub = 0x1A;  // pads the last block

constexpr int kMostErrorsInARow = 10;
constexpr Micros kBlockWait = 10s;    // for a block, or the answer to one
constexpr Micros kCrcAskWait = 3s;    // between two asks for a CRC start
constexpr int kCrcAsks = 3;           // before an Xmodem receiver falls back to checksums
constexpr Micros kPurgeSilence = 1s;  // the line is quiet again after a bad block
constexpr Micros kSenderStartWait = 90s;

std::uint16_t Crc16(std::string_view bytes);
unsigned char Checksum(std::string_view bytes);
// The cancel both sides send: eight CANs, then as many backspaces to wipe
// them off the screen of a peer that was not listening.
std::string CancelBytes();
// How a block ends: a CRC-16, or the first Xmodem's one-byte sum.
enum class BlockCheck { kCrc16, kChecksum };

// A whole block: header, number and its complement, the data padded to the
// block's length (1024 for Blocks::k1024, else 128) with `pad`, then its check.
std::string MakeBlock(std::uint8_t number, std::string_view data, Blocks size, BlockCheck check,
                      char pad);

// An Xmodem receiver, or a Ymodem one (a batch of files named by their sender).
std::unique_ptr<Transfer> MakeBlockReceiver(Protocol protocol);
// An Xmodem or Ymodem sender of one file.
std::unique_ptr<Transfer> MakeBlockSender(Protocol protocol, Blocks blocks, std::string fileName,
                                          std::string content);

}  // namespace lw::call::xmodem
