#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <optional>

#include "platform/key.h"

namespace lw {

// The key one console key record gives the program, as the PC keyboard would
// have given it: a character in code page 437, or an extended key (the
// arrows, Home, End, Insert, Delete, Page Up, Page Down and F1 to F10 by
// their names, Alt with a letter as AltKey, any other as kOtherKey). Nothing
// for a key's release or a modifier pressed alone. AltGr (Ctrl with right
// Alt) types its character. A number typed on the keypad with Alt held arrives as
// its character when Alt is let go.
std::optional<Key> KeyOf(const KEY_EVENT_RECORD& event);

// The code page 437 byte of a character, or nothing when the PC has none.
std::optional<int> Cp437FromUnicode(wchar_t ch);

}  // namespace lw
