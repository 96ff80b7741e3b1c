/*
 * Turns a key into either bytes or a command for the caller to carry out, and supplies the help
 * text for the command keys. The two are separate lists, so a change to a command key has to be
 * made in both.
 */
#include "online/board_keys.h"

namespace lw::online {

KeyAction ActionOf(Key key) {
  if (IsCharacter(key)) return {Command::kNone, std::string(1, static_cast<char>(key))};
  struct Entry {
    Key key;
    Command command;
    std::string_view bytes;
  };
  // A row carries bytes or a command, not both: the up arrow gives kNone with ESC [ A, Page Down
  // gives kReceive with no bytes.
  static const Entry kTable[] = {
      {kUpArrow, Command::kNone, "\x1b[A"},    {kDownArrow, Command::kNone, "\x1b[B"},
      {kRightArrow, Command::kNone, "\x1b[C"}, {kLeftArrow, Command::kNone, "\x1b[D"},
      {kHome, Command::kNone, "\x1b[H"},       {kEnd, Command::kNone, "\x1b[K"},
      {kInsert, Command::kNone, "\x1b[@"},     {kDelete, Command::kNone, "\x7f"},
      {kPageDown, Command::kReceive, ""},      {kPageUp, Command::kSend, ""},
      {AltKey('z'), Command::kHelp, ""},       {AltKey('h'), Command::kHangUp, ""},
      {AltKey('x'), Command::kExit, ""},       {AltKey('g'), Command::kRunScript, ""},
      {AltKey('l'), Command::kCapture, ""},    {AltKey('b'), Command::kScrollBack, ""},
      {AltKey('c'), Command::kClear, ""},
  };
  for (const Entry& entry : kTable) {
    if (entry.key == key) return {entry.command, std::string(entry.bytes)};
  }
  // A key that is neither a character nor in the table gets a default action.
  return {};
}

const std::vector<std::string>& HelpLines() {
  static const std::vector<std::string> kLines = {
      "Alt-H  Hang up",
      "Alt-X  Leave (hang up first)",
      "Alt-G  Run a script",
      "Alt-L  Capture to a file, on/off",
      "Alt-B  Scroll back (Esc ends)",
      "Alt-C  Clear the screen",
      "PgDn   Receive a file",
      "PgUp   Send a file",
      "Esc    Stop the script",
  };
  return kLines;
}

}  // namespace lw::online
