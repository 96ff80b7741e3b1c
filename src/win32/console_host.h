#pragma once

#include <chrono>

#include "host/live_host.h"
#include "host/sent_frame.h"
#include "platform/os/files_win32.h"
#include "platform/video.h"
#include "win32/blink.h"
#include "win32/console_cells.h"
#include "win32/saved_console.h"

namespace lw {

// The PC in a Windows console: the screen in a screen buffer of the
// program's own, whose cells are the PC's (a character and the same attribute
// bits, but for blinking, which the host does itself); keys from the
// console's input; the local clock; the speaker's tones at their pitch; real
// files.
class Win32ConsoleHost : public LiveHost {
 public:
  // Takes over the console, or throws ConsoleRefused when there is none or
  // when the window is smaller than 80 x 25 and Escape is pressed before it
  // grows.
  Win32ConsoleHost();
  ~Win32ConsoleHost() override;
  Win32ConsoleHost(const Win32ConsoleHost&) = delete;
  Win32ConsoleHost& operator=(const Win32ConsoleHost&) = delete;

  DateTime Now() override;
  std::chrono::milliseconds UntilNextSecond() override;
  void Tone(int hz, int ticks) override;
  FileSystem& Files() override { return files_; }
  // Sends the rows changed since the last showing; nothing while the window
  // is too small for the screen.
  void Show() override;

  // Gives the console back as it was and drops the keys typed but not read.
  // With LastScreen::kKeep the last screen is copied into the console's own
  // buffer, where it stays above the shell's prompt. Closing twice does nothing.
  void Close(LastScreen last);

 private:
  // Waits for input until `wake`, never long at a time, and then looks at
  // the window's size: not every change of it comes as input. While blinking
  // text is on the screen, it also wakes when the text is to turn.
  void PollOnce(Clock::time_point wake) override;
  bool Fits() const override { return fits_; }
  void ReadInput();
  // Takes the window's size and place; shows the notice while it is too small.
  void TakeSize();
  void ShowLocked();
  // Row `row` (1-25) of `cells` into the program's buffer, blinking text as `blink`.
  void SendRow(const Video& cells, int row, BlinkText blink);
  // Turns the blinking text of the screen last sent when its phase is over.
  void TurnBlinking();
  void ShowNotice();
  void CopyLastScreen();

  SavedConsole saved_;
  bool closed_ = false;
  Win32FileSystem files_;
  // Where the screen stands in the buffer: the window's top left corner.
  SHORT left_ = 0;
  SHORT top_ = 0;
  SHORT cols_ = 0;
  SHORT rows_ = 0;
  bool fits_ = false;
  // What the console shows, and where in the buffer its cursor is.
  SentFrame frame_;
  COORD cursorAt_{-1, -1};
  // The blinking text: in step from the start, shown or blank as last sent,
  // and whether the screen last sent has any (only then the host wakes for it).
  BlinkClock blink_{Clock::now()};
  BlinkText blinkSent_ = BlinkText::kShown;
  bool blinking_ = false;
};

}  // namespace lw
