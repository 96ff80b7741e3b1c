#include "win32/console_keys.h"

#include <algorithm>

#include "platform/cp437.h"

namespace lw {

namespace {

// The first code above ASCII's.
constexpr int kFirstHigh = 0x80;

}  // namespace

std::optional<int> Cp437FromUnicode(wchar_t ch) {
  // Below kFirstHigh the PC's codes are ASCII's, control codes included (Ctrl-H,
  // Ctrl-M); the glyphs that the table shows for them are not typed.
  if (ch < kFirstHigh) return static_cast<int>(ch);
  const auto& table = Cp437ToUnicode();
  auto found = std::find(table.begin() + kFirstHigh, table.end(), static_cast<char32_t>(ch));
  if (found == table.end()) return std::nullopt;
  return static_cast<int>(found - table.begin());
}

std::optional<Key> KeyOf(const KEY_EVENT_RECORD& event) {
  wchar_t ch = event.uChar.UnicodeChar;
  if (!event.bKeyDown) {
    if (event.wVirtualKeyCode == VK_MENU && ch != 0) return Cp437FromUnicode(ch);
    return std::nullopt;
  }
  DWORD state = event.dwControlKeyState;
  bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  if (ch != 0) {
    if (alt && !ctrl) return ch < kFirstHigh ? AltKey(static_cast<char>(ch)) : kOtherKey;
    return Cp437FromUnicode(ch).value_or(kOtherKey);
  }
  // The PC's extended keys by their own names; with Ctrl or Alt (and the
  // function keys with Shift) they are other keys, which have no name here.
  bool modified = alt || ctrl;
  switch (event.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return std::nullopt;
    // Keys that have a character even where the console gives none (wine
    // gives none for Escape).
    case VK_ESCAPE:
      return kEscape;
    case VK_RETURN:
      return kEnter;
    case VK_BACK:
      return kBackspace;
    case VK_TAB:
      return '\t';
    case VK_LEFT:
      return kLeftArrow;
    default:
      break;
  }
  if (modified) {
    WORD letter = event.wVirtualKeyCode;
    bool altLetter = alt && !ctrl && letter >= 'A' && letter <= 'Z';
    return altLetter ? AltKey(static_cast<char>(letter)) : kOtherKey;
  }
  switch (event.wVirtualKeyCode) {
    case VK_RIGHT:
      return kRightArrow;
    case VK_UP:
      return kUpArrow;
    case VK_DOWN:
      return kDownArrow;
    case VK_HOME:
      return kHome;
    case VK_END:
      return kEnd;
    case VK_PRIOR:
      return kPageUp;
    case VK_NEXT:
      return kPageDown;
    case VK_INSERT:
      return kInsert;
    case VK_DELETE:
      return kDelete;
    default:
      if (event.wVirtualKeyCode >= VK_F1 && event.wVirtualKeyCode <= VK_F10 &&
          (state & SHIFT_PRESSED) == 0) {
        return FunctionKey(event.wVirtualKeyCode - VK_F1 + 1);
      }
      return kOtherKey;
  }
}

}  // namespace lw
