// A start that is given up hands the console back with nothing of the
// program's left in it. Without a console (the tests under ctest) the start is
// refused at once; in a console window smaller than 80 x 25 (the wine
// end-to-end runs start this test in such a pane) it is refused by Escape.
#include <gtest/gtest.h>

#include "win32/console_host.h"

namespace lw {
namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

TEST(ConsoleStart, ARefusedStartLeavesNoControlHandlerBehind) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD modeBefore = 0;
  if (IsConsole(input) && IsConsole(output)) {
    GetConsoleMode(input, &modeBefore);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(output, &info));
    if (info.srWindow.Right - info.srWindow.Left + 1 >= 80 &&
        info.srWindow.Bottom - info.srWindow.Top + 1 >= 25) {
      GTEST_SKIP() << "the console window is large enough to start in";
    }
    INPUT_RECORD escape{};
    escape.EventType = KEY_EVENT;
    escape.Event.KeyEvent.bKeyDown = TRUE;
    escape.Event.KeyEvent.wRepeatCount = 1;
    escape.Event.KeyEvent.wVirtualKeyCode = VK_ESCAPE;
    escape.Event.KeyEvent.uChar.UnicodeChar = 0x1b;
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(input, &escape, 1, &written));
    EXPECT_THROW(Win32ConsoleHost host, ConsoleRefused);
    // The console's own input mode is back.
    DWORD modeAfter = 0;
    GetConsoleMode(input, &modeAfter);
    EXPECT_EQ(modeAfter, modeBefore);
  } else {
    EXPECT_THROW(Win32ConsoleHost host, ConsoleRefused);
  }
  // Taking away a handler that is not registered fails: none of ours is left.
  EXPECT_FALSE(SetConsoleCtrlHandler(SavedConsole::ControlHandler(), FALSE));
}

}  // namespace
}  // namespace lw
