#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace lw {

// Why the program cannot run here, in one line for standard error.
struct ConsoleRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The console as the program found it: its input mode, active screen buffer
// and that buffer's cursor. Whatever way the program goes, the console gets
// them back: at the end, by the destructor, or on Ctrl-C, Ctrl-Break and the
// closing of the window, where the system calls a handler on a thread of its
// own and ends the process after it; the handler also removes the temporary
// file of a file being made.
class SavedConsole {
 public:
  // Throws ConsoleRefused when standard input or output is not a console.
  SavedConsole();
  ~SavedConsole();
  SavedConsole(const SavedConsole&) = delete;
  SavedConsole& operator=(const SavedConsole&) = delete;

  HANDLE input() const { return input_; }
  HANDLE original() const { return output_; }
  // The program's own screen buffer, made active; given back by Restore.
  HANDLE screen() const { return screen_; }

  // Held by whoever works the console, so that an ending from the handler's
  // thread never cuts a drawing in half or is drawn over afterwards.
  std::mutex& lock() { return lock_; }

  // The console as it was, the program's buffer gone. Doing it twice does nothing.
  // The caller holds lock().
  void Restore();
  // Ending by Ctrl-C, as the system's own handler ends a console program.
  static constexpr UINT kInterrupted = 0xC000013A;
  // The exit status the handler ends the process with.
  void SetInterruptStatus(UINT status) { interruptStatus_ = status; }
  // The control handler, as the system knows it: registered while a saved
  // console exists, and only then.
  static PHANDLER_ROUTINE ControlHandler() { return &SavedConsole::OnControl; }

 private:
  static BOOL WINAPI OnControl(DWORD event);

  HANDLE input_;
  HANDLE output_;
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  DWORD inputMode_ = 0;
  CONSOLE_CURSOR_INFO cursor_{};
  bool restored_ = false;
  bool handlerSet_ = false;
  std::mutex lock_;
  std::atomic<UINT> interruptStatus_;
};

}  // namespace lw
