#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/key.h"

// What a key does at the board once the keyboard is the caller's: the bytes
// it sends, or a command of our own (the Alt keys, as in Telix, and the two
// transfer keys).
namespace lw::online {

enum class Command {
  kNone,
  kHelp,        // Alt-Z
  kHangUp,      // Alt-H
  kExit,        // Alt-X
  kRunScript,   // Alt-G
  kCapture,     // Alt-L
  kScrollBack,  // Alt-B
  kClear,       // Alt-C
  kReceive,     // PgDn
  kSend,        // PgUp
};

struct KeyAction {
  Command command = Command::kNone;
  std::string bytes;  // for the board; empty for a command or a key that sends nothing
};

// Characters go as their code page 437 byte, Enter as CR, Backspace as BS,
// the cursor keys as ANSI's: arrows ESC [ A/B/C/D, Home ESC [ H, End ESC [ K,
// Insert ESC [ @, Delete DEL. A key with no byte (one code page 437 lacks, a
// function key) sends nothing.
KeyAction ActionOf(Key key);

// The help window's lines: each command key and what it does.
const std::vector<std::string>& HelpLines();

}  // namespace lw::online
