#include "win32/console_host.h"

#include <mmsystem.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "win32/console_cells.h"
#include "win32/console_keys.h"

namespace lw {

namespace {

constexpr double kTicksPerSecond = 18.2;
// How often the window's size is looked at when no input says it changed.
constexpr std::chrono::milliseconds kSizeLook{200};
// Beep's range of pitches.
constexpr int kLowestTone = 37;
constexpr int kHighestTone = 32767;

bool Fits(SHORT cols, SHORT rows) {
  return cols >= Video::kCols && rows >= Video::kRows;
}

}  // namespace

Win32ConsoleHost::Win32ConsoleHost() {
  // Waits shorter than the system's usual 15.6 ms tick: the windows open in
  // steps of a few milliseconds.
  timeBeginPeriod(1);
  {
    std::lock_guard<std::mutex> hold(saved_.lock());
    TakeSize();
  }
  if (fits_) return;
  // Too small at the start: the notice until the window grows, or Escape or
  // Ctrl-C to give up.
  saved_.SetInterruptStatus(1);
  // A start given up here gets no destructor: the console goes back now, and
  // the saved console, already whole, takes its control handler with it.
  try {
    while (!fits_) {
      PollOnce(Clock::time_point::max());
      if (std::find(keys_.begin(), keys_.end(), kEscape) != keys_.end()) {
        throw ConsoleRefused("logwright: the console window is " + std::to_string(cols_) + " x " +
                             std::to_string(rows_) + "; it must be at least 80 x 25");
      }
    }
  } catch (...) {
    Close(false);
    throw;
  }
  keys_.clear();
  saved_.SetInterruptStatus(SavedConsole::kInterrupted);
}

Win32ConsoleHost::~Win32ConsoleHost() {
  Close(false);
}

void Win32ConsoleHost::Attach(const Video& video, const Console& console) {
  video_ = &video;
  console_ = &console;
}

bool Win32ConsoleHost::KeyWaiting(std::chrono::milliseconds timeout) {
  Show();
  Pump(Clock::now() + timeout, true);
  return !keys_.empty();
}

Key Win32ConsoleHost::ReadKey() {
  Show();
  Pump(Clock::time_point::max(), true);
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void Win32ConsoleHost::Wait(std::chrono::nanoseconds duration) {
  Show();
  Pump(Clock::now() + std::chrono::duration_cast<Clock::duration>(duration), false);
}

void Win32ConsoleHost::Pace(std::chrono::nanoseconds duration) {
  Pump(Clock::now() + std::chrono::duration_cast<Clock::duration>(duration), false);
  Show();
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
  return std::chrono::milliseconds(1000 - local.wMilliseconds + 1);
}

void Win32ConsoleHost::Tone(int hz, int ticks) {
  Show();
  Clock::time_point start = Clock::now();
  auto length = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(ticks / kTicksPerSecond));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(length).count();
  if (hz >= kLowestTone && hz <= kHighestTone && ms > 0) {
    Beep(static_cast<DWORD>(hz), static_cast<DWORD>(ms));
  }
  // Where there is no speaker Beep returns at once; the tune keeps its length.
  Pump(start + length, false);
}

void Win32ConsoleHost::Show() {
  std::lock_guard<std::mutex> hold(saved_.lock());
  if (closed_) return;
  ShowLocked();
}

void Win32ConsoleHost::ShowLocked() {
  if (video_ == nullptr || !fits_) return;
  HANDLE screen = saved_.screen();
  for (int row = 1; row <= Video::kRows; ++row) {
    auto first = video_->cells().begin() + (row - 1) * Video::kCols;
    auto shown = sent_.cells().begin() + (row - 1) * Video::kCols;
    if (sentValid_ && std::equal(first, first + Video::kCols, shown)) continue;
    ConsoleRow cells = RowCells(*video_, row, BlinkText::kShown);
    SMALL_RECT place{left_, static_cast<SHORT>(top_ + row - 1),
                     static_cast<SHORT>(left_ + Video::kCols - 1),
                     static_cast<SHORT>(top_ + row - 1)};
    WriteConsoleOutputW(screen, cells.data(), COORD{Video::kCols, 1}, COORD{0, 0}, &place);
    std::copy(first, first + Video::kCols, shown);
  }
  sentValid_ = true;

  bool visible = console_->cursorVisible;
  lastCursorRow_ = std::clamp(console_->row(), 1, Video::kRows);
  if (visible) {
    // Column 81 means the row is full; the cursor waits on its last cell.
    COORD at{static_cast<SHORT>(left_ + std::clamp(console_->col(), 1, Video::kCols) - 1),
             static_cast<SHORT>(top_ + lastCursorRow_ - 1)};
    if (at.X != cursorAt_.X || at.Y != cursorAt_.Y) {
      SetConsoleCursorPosition(screen, at);
      cursorAt_ = at;
    }
  }
  if (cursorShown_ != visible) {
    CONSOLE_CURSOR_INFO info{25, visible ? TRUE : FALSE};
    SetConsoleCursorInfo(screen, &info);
    cursorShown_ = visible;
  }
}

void Win32ConsoleHost::Pump(Clock::time_point deadline, bool untilKey) {
  for (;;) {
    bool ready = untilKey && !keys_.empty();
    PollOnce(ready ? Clock::time_point{} : deadline);
    while (!fits_) PollOnce(Clock::time_point::max());
    if ((untilKey && !keys_.empty()) || Clock::now() >= deadline) return;
  }
}

void Win32ConsoleHost::PollOnce(Clock::time_point wake) {
  Clock::time_point now = Clock::now();
  Clock::time_point until = std::min(wake, now + kSizeLook);
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::max(Clock::duration::zero(), until - now));
  DWORD waited = WaitForSingleObject(saved_.input(), static_cast<DWORD>(left.count()));
  // Without its input the program could only spin: as good as a hang-up.
  if (waited == WAIT_FAILED) throw std::runtime_error("the console's input has gone away");
  if (waited == WAIT_OBJECT_0) ReadInput();
  std::lock_guard<std::mutex> hold(saved_.lock());
  if (!closed_) TakeSize();
}

void Win32ConsoleHost::ReadInput() {
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(saved_.input(), &waiting) || waiting == 0) return;
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (!ReadConsoleInputW(saved_.input(), records, std::min<DWORD>(waiting, 64), &count)) {
    throw std::runtime_error("the console's input has gone away");
  }
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
    if (std::optional<Key> key = KeyOf(event)) {
      keys_.insert(keys_.end(), std::max<WORD>(event.wRepeatCount, 1), *key);
    }
  }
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
  fits_ = Fits(cols_, rows_);
  // The console may have moved or cut what it showed: all of it again.
  sentValid_ = false;
  cursorAt_ = COORD{-1, -1};
  DWORD written = 0;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  FillConsoleOutputCharacterW(saved_.screen(), L' ', cells, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(saved_.screen(), 7, cells, COORD{0, 0}, &written);
  if (fits_) {
    ShowLocked();
  } else {
    ShowNotice();
  }
}

void Win32ConsoleHost::ShowNotice() {
  std::wstring notice = L"Please enlarge the console window to 80 x 25 (now " +
                        std::to_wstring(cols_) + L" x " + std::to_wstring(rows_) + L").";
  DWORD written = 0;
  WriteConsoleOutputCharacterW(
      saved_.screen(), notice.c_str(),
      static_cast<DWORD>(std::min<size_t>(notice.size(), std::max<SHORT>(cols_, 1))),
      COORD{left_, top_}, &written);
  CONSOLE_CURSOR_INFO info{25, FALSE};
  SetConsoleCursorInfo(saved_.screen(), &info);
  cursorShown_ = false;
}

void Win32ConsoleHost::Close(bool keepLastScreen) {
  std::lock_guard<std::mutex> hold(saved_.lock());
  if (closed_) return;
  closed_ = true;
  saved_.Restore();
  timeEndPeriod(1);
  if (keepLastScreen && sentValid_) CopyLastScreen();
}

// The last screen goes into the console's own buffer as 25 new lines from the
// cursor on, the buffer scrolling as the lines need; the shell's prompt then
// comes below the row where the program's cursor was, as a DOS prompt came back
// under a program's last output.
void Win32ConsoleHost::CopyLastScreen() {
  HANDLE out = saved_.original();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  DWORD written = 0;
  if (info.dwCursorPosition.X != 0) WriteConsoleW(out, L"\r\n", 2, &written, nullptr);
  SHORT line = 0;
  for (int row = 1; row <= Video::kRows; ++row) {
    if (row > 1) WriteConsoleW(out, L"\r\n", 2, &written, nullptr);
    if (!GetConsoleScreenBufferInfo(out, &info)) return;
    line = info.dwCursorPosition.Y;
    ConsoleRow cells = RowCells(sent_, row, BlinkText::kShown);
    SHORT width = std::min<SHORT>(Video::kCols, info.dwSize.X);
    SMALL_RECT place{0, line, static_cast<SHORT>(width - 1), line};
    WriteConsoleOutputW(out, cells.data(), COORD{Video::kCols, 1}, COORD{0, 0}, &place);
  }
  if (lastCursorRow_ >= Video::kRows) {
    WriteConsoleW(out, L"\r\n", 2, &written, nullptr);
  } else {
    SetConsoleCursorPosition(
        out, COORD{0, static_cast<SHORT>(line - Video::kRows + 1 + lastCursorRow_)});
  }
}

}  // namespace lw
