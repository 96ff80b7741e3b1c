#include <gtest/gtest.h>

#include "platform/video.h"
#include "win32/console_cells.h"
#include "win32/console_keys.h"

namespace lw {
namespace {

KEY_EVENT_RECORD Press(WORD virtualKey, wchar_t ch, DWORD state = 0, BOOL down = TRUE) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = down;
  event.wRepeatCount = 1;
  event.wVirtualKeyCode = virtualKey;
  event.uChar.UnicodeChar = ch;
  event.dwControlKeyState = state;
  return event;
}

TEST(ConsoleKeys, KeyRecordsBecomeThePcsKeys) {
  struct Case {
    const char* what;
    KEY_EVENT_RECORD event;
    std::optional<Key> key;
  };
  const Case cases[] = {
      {"a letter", Press('A', L'a'), 'a'},
      {"shifted", Press('A', L'A', SHIFT_PRESSED), 'A'},
      {"Enter", Press(VK_RETURN, L'\r'), kEnter},
      {"Backspace", Press(VK_BACK, L'\b'), kBackspace},
      {"Escape at once", Press(VK_ESCAPE, 0x1b), kEscape},
      {"Escape without its character", Press(VK_ESCAPE, 0), kEscape},
      {"Enter without its character", Press(VK_RETURN, 0), kEnter},
      {"Ctrl-H is Backspace's code", Press('H', 8, LEFT_CTRL_PRESSED), 8},
      {"a code page 437 letter", Press(0, L'\u00e9'), 0x82},
      {"a line-drawing character", Press(0, L'\u2550'), 0xcd},
      {"a character the PC lacks", Press(0, L'\u20ac'), kOtherKey},
      {"Left Arrow", Press(VK_LEFT, 0, ENHANCED_KEY), kLeftArrow},
      {"keypad Left Arrow", Press(VK_LEFT, 0), kLeftArrow},
      {"Right Arrow", Press(VK_RIGHT, 0, ENHANCED_KEY), kOtherKey},
      {"F1", Press(VK_F1, 0), kOtherKey},
      {"Alt with a letter", Press('Q', L'q', LEFT_ALT_PRESSED), kOtherKey},
      {"AltGr types its character", Press('Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), '@'},
      {"Shift alone", Press(VK_SHIFT, 0, SHIFT_PRESSED), std::nullopt},
      {"Ctrl alone", Press(VK_CONTROL, 0, LEFT_CTRL_PRESSED), std::nullopt},
      {"Caps Lock", Press(VK_CAPITAL, 0), std::nullopt},
      {"a release", Press('A', L'a', 0, FALSE), std::nullopt},
      {"Alt let go after a keypad number", Press(VK_MENU, L'\u00fc', 0, FALSE), 0x81},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyOf(c.event), c.key) << c.what;
}

TEST(ConsoleCells, ARowKeepsItsAttributesAndShowsCodePage437) {
  Video video;
  video.Set(3, 1, 0xC9, 0x1E);  // yellow double corner on blue
  video.Set(3, 2, 'A', 0x8C);   // the blink bit: bright red on bright black
  video.Set(3, 80, 0, 0x07);    // code 0 shows blank
  video.Set(3, 3, 0x01, 0x70);  // a control code shows its glyph
  ConsoleRow cells = RowCells(video, 3);
  EXPECT_EQ(cells[0].Char.UnicodeChar, L'\u2554');
  EXPECT_EQ(cells[0].Attributes,
            FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_BLUE);
  EXPECT_EQ(cells[1].Char.UnicodeChar, L'A');
  EXPECT_EQ(cells[1].Attributes, FOREGROUND_RED | FOREGROUND_INTENSITY | BACKGROUND_INTENSITY);
  EXPECT_EQ(cells[2].Char.UnicodeChar, L'\u263a');
  EXPECT_EQ(cells[79].Char.UnicodeChar, L' ');
  // A row untouched is the PC's blank: light grey on black.
  ConsoleRow blank = RowCells(video, 4);
  EXPECT_EQ(blank[40].Char.UnicodeChar, L' ');
  EXPECT_EQ(blank[40].Attributes, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE);
}

}  // namespace
}  // namespace lw
