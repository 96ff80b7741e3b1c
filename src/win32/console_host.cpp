#include "win32/console_host.h"

#include <mmsystem.h>

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/enlarge_notice.h"
#include "platform/errors.h"
#include "win32/console_cells.h"
#include "win32/console_keys.h"

namespace lw {

namespace {

// How often the window's size is looked at when no input says it changed.
constexpr std::chrono::milliseconds kSizeLook{200};
// Beep's range of pitches.
constexpr int kLowestTone = 37;
constexpr int kHighestTone = 32767;
// The console's cursor fills this percentage of its cell: the underline
// cursor of the PC's text mode.
constexpr DWORD kCursorSize = 25;
// Input records taken from the console in one read.
constexpr DWORD kRecordsPerRead = 64;
// The timer's resolution while the program runs, in milliseconds.
constexpr UINT kTimerPeriodMs = 1;
// The title clock's wait for the next second ends this far into it.
constexpr std::chrono::milliseconds kIntoTheNewSecond{1};
constexpr std::wstring_view kNewLine = L"\r\n";

void WriteNewLine(HANDLE out) {
  DWORD written = 0;
  WriteConsoleW(out, kNewLine.data(), static_cast<DWORD>(kNewLine.size()), &written, nullptr);
}

bool RoomFor(SHORT cols, SHORT rows) {
  return cols >= Video::kCols && rows >= Video::kRows;
}

BlinkText BlinkAt(const BlinkClock& blink, std::chrono::steady_clock::time_point now) {
  return blink.TextShown(now) ? BlinkText::kShown : BlinkText::kBlank;
}

}  // namespace

Win32ConsoleHost::Win32ConsoleHost() {
  // Waits shorter than the system's usual 15.6 ms tick: the windows open in
  // steps of a few milliseconds.
  timeBeginPeriod(kTimerPeriodMs);
  {
    std::lock_guard<std::mutex> hold(saved_.lock());
    TakeSize();
  }
  if (fits_) return;
  // Too small at the start: the notice until the window grows, or Escape or
  // Ctrl-C to give up.
  saved_.SetInterruptStatus(kFailedStatus);
  // A start given up here gets no destructor: the console goes back now, and
  // the saved console, already whole, takes its control handler with it.
  try {
    if (!WaitForRoom()) {
      throw ConsoleRefused("logwright: the console window is " + std::to_string(cols_) + " x " +
                           std::to_string(rows_) + "; it must be at least 80 x 25");
    }
  } catch (...) {
    Close(LastScreen::kDrop);
    throw;
  }
  saved_.SetInterruptStatus(SavedConsole::kInterrupted);
}

Win32ConsoleHost::~Win32ConsoleHost() {
  Close(LastScreen::kDrop);
}

DateTime Win32ConsoleHost::Now() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

// From the same clock as Now(), a millisecond late rather than early, so the
// title clock wakes inside its new second.
std::chrono::milliseconds Win32ConsoleHost::UntilNextSecond() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return std::chrono::seconds(1) - std::chrono::milliseconds(local.wMilliseconds) +
         kIntoTheNewSecond;
}

void Win32ConsoleHost::Tone(int hz, int ticks) {
  Show();
  Clock::time_point start = Clock::now();
  Clock::duration length = ToneLength(ticks);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(length).count();
  if (hz >= kLowestTone && hz <= kHighestTone && ms > 0) {
    Beep(static_cast<DWORD>(hz), static_cast<DWORD>(ms));
  }
  // Where there is no speaker Beep returns at once; the tune keeps its length.
  Pump(start + length, PumpUntil::kDeadline);
}

void Win32ConsoleHost::Show() {
  std::lock_guard<std::mutex> hold(saved_.lock());
  if (closed_) return;
  ShowLocked();
}

void Win32ConsoleHost::SendRow(const Video& cells, int row, BlinkText blink) {
  ConsoleRow line = RowCells(cells, row, blink);
  SMALL_RECT place{left_, static_cast<SHORT>(top_ + row - 1),
                   static_cast<SHORT>(left_ + Video::kCols - 1),
                   static_cast<SHORT>(top_ + row - 1)};
  WriteConsoleOutputW(saved_.screen(), line.data(), COORD{Video::kCols, 1}, COORD{0, 0}, &place);
}

void Win32ConsoleHost::ShowLocked() {
  if (video() == nullptr || !fits_) return;
  HANDLE screen = saved_.screen();
  BlinkText blink = BlinkAt(blink_, Clock::now());
  bool turned = blink != blinkSent_;
  for (int row = 1; row <= Video::kRows; ++row) {
    if (frame_.RowChanged(*video(), row) || (turned && RowBlinks(*video(), row))) {
      SendRow(*video(), row, blink);
    }
  }
  frame_.Sent(*video());
  blinkSent_ = blink;
  blinking_ = AnyBlinking(*video());

  bool visible = console()->cursorVisible;
  SentFrame::CursorPlace cursor = frame_.PlaceCursor(*console());
  if (visible) {
    COORD at{static_cast<SHORT>(left_ + cursor.col - 1), static_cast<SHORT>(top_ + cursor.row - 1)};
    if (at.X != cursorAt_.X || at.Y != cursorAt_.Y) {
      SetConsoleCursorPosition(screen, at);
      cursorAt_ = at;
    }
  }
  if (frame_.CursorSwitch(visible)) {
    CONSOLE_CURSOR_INFO info{kCursorSize, visible ? TRUE : FALSE};
    SetConsoleCursorInfo(screen, &info);
  }
}

void Win32ConsoleHost::PollOnce(Clock::time_point wake) {
  Clock::time_point now = Clock::now();
  Clock::time_point until = std::min(wake, now + kSizeLook);
  if (blinking_) until = std::min(until, blink_.NextChange(now));
  // Rounded up: a wait that ends a little early would only come back at once.
  auto left =
      std::chrono::ceil<std::chrono::milliseconds>(std::max(Clock::duration::zero(), until - now));
  DWORD waited = WaitForSingleObject(saved_.input(), static_cast<DWORD>(left.count()));
  // Without its input the program could only spin: as good as a hang-up.
  if (waited == WAIT_FAILED) throw std::runtime_error("the console's input has gone away");
  if (waited == WAIT_OBJECT_0) ReadInput();
  std::lock_guard<std::mutex> hold(saved_.lock());
  if (closed_) return;
  TakeSize();
  TurnBlinking();
}

// Only the blinking rows of the screen already on the console, as they were
// sent: what the program drew since then waits for its own showing.
void Win32ConsoleHost::TurnBlinking() {
  if (!blinking_ || !fits_ || !frame_.valid()) return;
  BlinkText blink = BlinkAt(blink_, Clock::now());
  if (blink == blinkSent_) return;
  for (int row = 1; row <= Video::kRows; ++row) {
    if (RowBlinks(frame_.cells(), row)) SendRow(frame_.cells(), row, blink);
  }
  blinkSent_ = blink;
}

void Win32ConsoleHost::ReadInput() {
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(saved_.input(), &waiting) || waiting == 0) return;
  INPUT_RECORD records[kRecordsPerRead];
  DWORD count = 0;
  if (!ReadConsoleInputW(saved_.input(), records, std::min<DWORD>(waiting, kRecordsPerRead),
                         &count)) {
    throw std::runtime_error("the console's input has gone away");
  }
  // One batch for the queue, which tells an overflow once for it.
  std::deque<Key> typed;
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
    if (std::optional<Key> key = KeyOf(event)) {
      typed.insert(typed.end(), std::max<WORD>(event.wRepeatCount, 1), *key);
    }
  }
  keys().Push(typed);
}

void Win32ConsoleHost::TakeSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(saved_.screen(), &info)) return;
  SHORT cols = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  SHORT rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  if (cols == cols_ && rows == rows_ && info.srWindow.Left == left_ && info.srWindow.Top == top_) {
    return;
  }
  cols_ = cols;
  rows_ = rows;
  left_ = info.srWindow.Left;
  top_ = info.srWindow.Top;
  fits_ = RoomFor(cols_, rows_);
  // The console may have moved or cut what it showed: all of it again.
  frame_.Invalidate();
  cursorAt_ = COORD{-1, -1};
  DWORD written = 0;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  FillConsoleOutputCharacterW(saved_.screen(), L' ', cells, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(saved_.screen(), kLightGray, cells, COORD{0, 0}, &written);
  if (fits_) {
    ShowLocked();
  } else {
    ShowNotice();
  }
}

void Win32ConsoleHost::ShowNotice() {
  SHORT row = top_;
  for (const std::string& line : EnlargeNotice("console window", cols_, rows_)) {
    std::wstring notice(line.begin(), line.end());
    DWORD written = 0;
    WriteConsoleOutputCharacterW(
        saved_.screen(), notice.c_str(),
        static_cast<DWORD>(std::min<size_t>(notice.size(), std::max<SHORT>(cols_, 1))),
        COORD{left_, row++}, &written);
  }
  CONSOLE_CURSOR_INFO info{kCursorSize, FALSE};
  SetConsoleCursorInfo(saved_.screen(), &info);
  frame_.CursorHidden();
}

void Win32ConsoleHost::Close(LastScreen last) {
  std::lock_guard<std::mutex> hold(saved_.lock());
  if (closed_) return;
  closed_ = true;
  saved_.Restore();
  timeEndPeriod(kTimerPeriodMs);
  if (last == LastScreen::kKeep && frame_.valid()) CopyLastScreen();
}

// The last screen goes into the console's own buffer as 25 new lines from the
// cursor on, the buffer scrolling as the lines need; the shell's prompt then
// comes below the row where the program's cursor was, as a DOS prompt came back
// under a program's last output.
void Win32ConsoleHost::CopyLastScreen() {
  HANDLE out = saved_.original();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  if (info.dwCursorPosition.X != 0) WriteNewLine(out);
  SHORT line = 0;
  for (int row = 1; row <= Video::kRows; ++row) {
    if (row > 1) WriteNewLine(out);
    if (!GetConsoleScreenBufferInfo(out, &info)) return;
    line = info.dwCursorPosition.Y;
    ConsoleRow cells = RowCells(frame_.cells(), row, BlinkText::kShown);
    SHORT width = std::min<SHORT>(Video::kCols, info.dwSize.X);
    SMALL_RECT place{0, line, static_cast<SHORT>(width - 1), line};
    WriteConsoleOutputW(out, cells.data(), COORD{Video::kCols, 1}, COORD{0, 0}, &place);
  }
  if (frame_.cursorRow() >= Video::kRows) {
    WriteNewLine(out);
  } else {
    SetConsoleCursorPosition(
        out, COORD{0, static_cast<SHORT>(line - Video::kRows + 1 + frame_.cursorRow())});
  }
}

}  // namespace lw
