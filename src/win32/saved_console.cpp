#include "win32/saved_console.h"

#include "platform/os/files_win32.h"

namespace lw {

namespace {

// The system's control handler has no room for a pointer of ours; this is the
// one console the process saved.
std::atomic<SavedConsole*>& Current() {
  static std::atomic<SavedConsole*> current{nullptr};
  return current;
}

}  // namespace

SavedConsole::SavedConsole()
    : input_(GetStdHandle(STD_INPUT_HANDLE)),
      output_(GetStdHandle(STD_OUTPUT_HANDLE)),
      interruptStatus_(kInterrupted) {
  DWORD outputMode = 0;
  if (!GetConsoleMode(input_, &inputMode_)) {
    throw ConsoleRefused("logwright: standard input is not a console");
  }
  if (!GetConsoleMode(output_, &outputMode)) {
    throw ConsoleRefused("logwright: standard output is not a console");
  }
  GetConsoleCursorInfo(output_, &cursor_);

  // Keys one by one without echo; Ctrl-C and Ctrl-Break still reach the
  // handler; size changes arrive as input. A mouse selection would stop the
  // program's output while it lasts, so quick edit is off.
  SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);

  screen_ =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen_ == INVALID_HANDLE_VALUE || !SetConsoleActiveScreenBuffer(screen_)) {
    std::lock_guard<std::mutex> hold(lock_);
    Restore();
    throw ConsoleRefused("logwright: the console gives no screen buffer of its own");
  }

  // Last, once nothing can refuse the console any more: an object that was
  // never made has no destructor to take the handler away again, and the
  // handler would be left holding it.
  Current() = this;
  handlerSet_ = SetConsoleCtrlHandler(&SavedConsole::OnControl, TRUE) != 0;
}

SavedConsole::~SavedConsole() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    Restore();
  }
  if (handlerSet_) SetConsoleCtrlHandler(&SavedConsole::OnControl, FALSE);
  Current() = nullptr;
}

void SavedConsole::Restore() {
  if (restored_) return;
  restored_ = true;
  SetConsoleActiveScreenBuffer(output_);
  if (screen_ != INVALID_HANDLE_VALUE) {
    CloseHandle(screen_);
    screen_ = INVALID_HANDLE_VALUE;
  }
  SetConsoleMode(input_, inputMode_);
  if (cursor_.dwSize != 0) SetConsoleCursorInfo(output_, &cursor_);
  // Keys typed but never read are the program's, not the shell's.
  FlushConsoleInputBuffer(input_);
}

BOOL WINAPI SavedConsole::OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  SavedConsole* saved = Current().load();
  if (saved == nullptr) return FALSE;
  // Taken for good: the main thread draws nothing more before the end.
  saved->lock_.lock();
  saved->Restore();
  // A file being made when the key came leaves no temporary file behind.
  RemovePendingTemporaries();
  ExitProcess(saved->interruptStatus_.load());
}

}  // namespace lw
