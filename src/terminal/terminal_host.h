#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "host/live_host.h"
#include "platform/os/files_posix.h"
#include "terminal/curses_screen.h"
#include "terminal/key_decoder.h"
#include "terminal/signals.h"

namespace lw {

// Why the program cannot run here, in one line for standard error.
struct TerminalRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The PC on a real terminal: the screen through ncurses, keys read from
// standard input, the local clock, the bell for the speaker, real files.
class TerminalHost : public LiveHost {
 public:
  // Takes over the terminal, or throws TerminalRefused when standard input or
  // output is not a terminal or the terminal type is unknown. A terminal
  // smaller than 80 x 25 is asked to grow, and the program starts once it
  // has; Escape or Ctrl-C there gives up, with a TerminalRefused that says so.
  TerminalHost();
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  DateTime Now() override;
  std::chrono::milliseconds UntilNextSecond() override;
  void Tone(int hz, int ticks) override;
  FileSystem& Files() override { return files_; }
  // Sends the cells changed since the last showing; nothing while the
  // terminal is too small for the screen.
  void Show() override;

  // Gives the terminal back as it was and drops the keys typed but not read,
  // so they do not reach the shell. With LastScreen::kKeep the last screen is
  // printed to the terminal's normal screen, where it stays above the shell's
  // prompt. Closing twice does nothing.
  void Close(LastScreen last);

  // From now on an ending signal puts the terminal back and throws
  // EndingSignal instead of ending the program, for a mode that still has
  // something to print; it must then end by that signal within
  // SignalPipe::kEndingGrace (SignalPipe::DieBy).
  void EndingSignalsThrow() { endingSignalsThrow_ = true; }

 private:
  static_assert(std::is_same_v<KeyDecoder::Clock, Clock>);

  // Reads keys and answers signals, waiting no later than `wake`.
  void PollOnce(Clock::time_point wake) override;
  bool Fits() const override { return screen_->fits(); }
  void ReadInput();
  void Answer(int signal);
  // Ctrl-Z: the terminal as the shell had it, and stopped until continued.
  void Suspend();
  void TakeNewSize();
  void AwaitRoom();
  [[noreturn]] void GiveUpWaiting();
  [[noreturn]] void EndBy(int signal);

  bool utf8_ = false;
  bool linuxConsole_ = false;
  bool awaitingRoom_ = false;
  bool endingSignalsThrow_ = false;
  std::optional<SignalPipe> signals_;
  std::optional<CursesScreen> screen_;
  KeyDecoder decoder_;
  std::deque<Key> decoded_;  // the decoder's keys on their way to keys()
  PosixFileSystem files_;
  std::optional<Clock::time_point> lastToneEnd_;
};

}  // namespace lw
