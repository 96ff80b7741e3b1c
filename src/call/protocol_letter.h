#pragma once

#include "call/transfer.h"

namespace lw::call {

// The transfer a board's protocol letter names (X, Y, A), as the script's
// download line and the board's D command give it.
inline Protocol ProtocolOfLetter(char letter) {
  switch (letter) {
    case 'Y':
      return Protocol::kYmodem;
    case 'A':
      return Protocol::kAscii;
    default:
      return Protocol::kXmodem;
  }
}

}  // namespace lw::call
