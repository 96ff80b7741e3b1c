#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "call/transfer.h"

namespace lw::call::test {

// What the wire between two transfers does to one piece of output: the
// piece and its number (counted per direction, from 0) in, what arrives out.
using Fault = std::function<std::string(std::string piece, int index)>;

struct Played {
  Micros end{0};
  int steps = 0;
  std::string foreign;  // what the receiver handed back
};

// Plays a sender against a receiver on a virtual clock until both have
// ended (or the clock runs dry, or a step limit is hit), each piece of
// output going through its direction's fault. The sender starts at
// `senderStart`.
Played Play(Transfer& sender, Transfer& receiver, const Fault& toReceiver = {},
            const Fault& toSender = {}, Micros senderStart = Micros{0});

// The names in a directory, hidden ones too.
std::set<std::string> Names(const std::filesystem::path& dir);
std::string ReadFile(const std::filesystem::path& file);

// A Ymodem block 0 of 128 bytes with CRC holding `fields`.
std::string YmodemHeader(std::string fields);

}  // namespace lw::call::test
