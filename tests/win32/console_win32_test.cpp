/*
 * Checks how key event records become the PC's keys, how a row of characters and attribute bytes
 * becomes console cells, and when blinking text is shown or blank. Records, screens and instants
 * are made by hand, so no test waits for a key or for time to pass. Blinking joins the last two
 * parts: RowCells draws a row for either phase, and BlinkClock tells which phase an instant falls
 * in and when the next begins.
 */
#include <gtest/gtest.h>

#include "platform/video.h"
#include "win32/blink.h"
#include "win32/console_cells.h"
#include "win32/console_keys.h"

namespace lw {
namespace {

// Builds a record as the console would deliver it, by default a key going down with no modifiers.
// Fields not set here, the scan code among them, stay zero, so the expected keys cannot depend on
// them.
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
    // Empty when the record gives no key at all, as for Shift alone or an ordinary release;
    // kOtherKey is still a key press.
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
      {"Shift-Left is still Left", Press(VK_LEFT, 0, SHIFT_PRESSED), kLeftArrow},
      {"Right Arrow", Press(VK_RIGHT, 0, ENHANCED_KEY), kRightArrow},
      {"Up Arrow", Press(VK_UP, 0, ENHANCED_KEY), kUpArrow},
      {"Down Arrow", Press(VK_DOWN, 0), kDownArrow},
      {"Home", Press(VK_HOME, 0, ENHANCED_KEY), kHome},
      {"End", Press(VK_END, 0, ENHANCED_KEY), kEnd},
      {"Page Up", Press(VK_PRIOR, 0, ENHANCED_KEY), kPageUp},
      {"Page Down", Press(VK_NEXT, 0, ENHANCED_KEY), kPageDown},
      {"Insert", Press(VK_INSERT, 0, ENHANCED_KEY), kInsert},
      {"Delete", Press(VK_DELETE, 0, ENHANCED_KEY), kDelete},
      {"Ctrl-Right", Press(VK_RIGHT, 0, ENHANCED_KEY | LEFT_CTRL_PRESSED), kOtherKey},
      {"Alt-Up", Press(VK_UP, 0, ENHANCED_KEY | LEFT_ALT_PRESSED), kOtherKey},
      {"F1", Press(VK_F1, 0), FunctionKey(1)},
      {"F10", Press(VK_F10, 0), FunctionKey(10)},
      {"F11 the PC lacked", Press(VK_F11, 0), kOtherKey},
      {"Shift-F1", Press(VK_F1, 0, SHIFT_PRESSED), kOtherKey},
      {"Alt with a letter", Press('Q', L'q', LEFT_ALT_PRESSED), AltKey('q')},
      {"Alt with a letter and no character", Press('X', 0, LEFT_ALT_PRESSED), AltKey('x')},
      {"Alt with a digit", Press('5', L'5', LEFT_ALT_PRESSED), kOtherKey},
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
  // Rows and columns count from 1 but the cells of a ConsoleRow from 0, so column 1 is cells[0]
  // and column 80 is cells[79].
  video.Set(3, 1, 0xC9, 0x1E);  // yellow double corner on blue
  video.Set(3, 80, 0, 0x07);    // code 0 shows blank
  video.Set(3, 3, 0x01, 0x70);  // a control code shows its glyph
  ConsoleRow cells = RowCells(video, 3, BlinkText::kShown);
  EXPECT_EQ(cells[0].Char.UnicodeChar, L'\u2554');
  EXPECT_EQ(cells[0].Attributes,
            FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_BLUE);
  EXPECT_EQ(cells[2].Char.UnicodeChar, L'\u263a');
  EXPECT_EQ(cells[79].Char.UnicodeChar, L' ');
  // A row untouched is the PC's blank: light grey on black.
  ConsoleRow blank = RowCells(video, 4, BlinkText::kShown);
  EXPECT_EQ(blank[40].Char.UnicodeChar, L' ');
  EXPECT_EQ(blank[40].Attributes, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE);
  // Blinking is bit 0x80 of the attribute; 0x1E, 0x07 and 0x70 all leave it clear.
  EXPECT_FALSE(AnyBlinking(video));
}

// The blink bit is the console's bright background; here it blinks instead:
// the text in its colours, then the background alone; other cells stay.
TEST(ConsoleCells, BlinkingCellsShowTheirTextAndThenOnlyTheirBackground) {
  Video video;
  video.Set(15, 34, 'H', 0x8C);  // blinking light red on black
  // 0x9B is the blink bit 0x80, background 1 (blue) and foreground 0x0B, which is intensity, green
  // and blue.
  video.Set(15, 35, 'i', 0x9B);  // blinking light cyan on blue
  video.Set(15, 36, 'x', 0x1E);  // yellow on blue, steady
  EXPECT_TRUE(AnyBlinking(video));
  EXPECT_TRUE(RowBlinks(video, 15));
  EXPECT_FALSE(RowBlinks(video, 14));
  EXPECT_FALSE(RowBlinks(video, 16));

  ConsoleRow shown = RowCells(video, 15, BlinkText::kShown);
  ConsoleRow blank = RowCells(video, 15, BlinkText::kBlank);
  EXPECT_EQ(shown[33].Char.UnicodeChar, L'H');
  EXPECT_EQ(shown[33].Attributes, FOREGROUND_RED | FOREGROUND_INTENSITY);
  EXPECT_EQ(blank[33].Char.UnicodeChar, L' ');
  // The foreground bits go as well as the character; on black that leaves no attribute at all.
  EXPECT_EQ(blank[33].Attributes, 0);
  EXPECT_EQ(shown[34].Char.UnicodeChar, L'i');
  EXPECT_EQ(shown[34].Attributes,
            FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY | BACKGROUND_BLUE);
  EXPECT_EQ(blank[34].Char.UnicodeChar, L' ');
  EXPECT_EQ(blank[34].Attributes, BACKGROUND_BLUE);
  for (const ConsoleRow* cells : {&shown, &blank}) {
    EXPECT_EQ((*cells)[35].Char.UnicodeChar, L'x');
    EXPECT_EQ((*cells)[35].Attributes,
              FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_BLUE);
  }
}

// Even phases show the text and odd ones hide it, counted from the start: 534 ms is 2.0025 phases
// in, so shown, and 800 ms is exactly 3, so blank.
TEST(BlinkClock, EachPhaseLastsSixteenFramesOfSixtyHertz) {
  using namespace std::chrono_literals;
  const BlinkClock::Clock::time_point start{1h};
  BlinkClock blink(start);
  struct Case {
    // Nanoseconds, because a phase ends between two of them: 266'666'666 is still inside the first
    // and 266'666'667 is past it.
    std::chrono::nanoseconds after;
    bool shown;
  };
  // 16/60 s is 266.67 ms.
  const Case cases[] = {
      {-1s, true},
      {0ns, true},
      {266ms, true},
      {266'666'666ns, true},
      {266'666'667ns, false},
      {533ms, false},
      {534ms, true},
      {799ms, true},
      {800ms, false},  // three phases
      {60s - 1ms, true},
      {60s, false},  // 225 phases
  };
  for (const Case& c : cases) {
    EXPECT_EQ(blink.TextShown(start + c.after), c.shown) << c.after.count() << " ns";
  }
  // The next change comes at the first instant of the next phase, never
  // before it, so a wait until then always finds the text turned.
  for (std::chrono::nanoseconds after :
       {0ns, 1'000'000ns, 266'666'666ns, 266'666'667ns, 400'000'000ns, 59'999'000'000ns}) {
    auto now = start + after;
    // From 400 ms, in the second phase, the next change is 533'333'334 ns after the start, the end
    // of that phase rounded up. Rounded down, a wait would end just before the turn and find the
    // text unchanged.
    auto next = blink.NextChange(now);
    EXPECT_GT(next, now);
    EXPECT_LE(next - now, 266'666'667ns);
    EXPECT_NE(blink.TextShown(next), blink.TextShown(now)) << after.count() << " ns";
    EXPECT_EQ(blink.TextShown(next - 1ns), blink.TextShown(now)) << after.count() << " ns";
  }
}

}  // namespace
}  // namespace lw
