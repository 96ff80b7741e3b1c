#include "terminal/terminal_host.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>
#include <string_view>

#include "terminal/frame_text.h"

// Last: it defines a macro for every terminfo capability name.
#include <term.h>

namespace lw {

namespace {

// Tones closer together than this are one sound, and the bell rings once for it.
constexpr std::chrono::milliseconds kToneRunGap{500};

// The title clock's wait for the next second ends this far into it.
constexpr std::chrono::milliseconds kIntoTheNewSecond{1};

// As much input as the terminal's own input buffer holds, at one read.
constexpr size_t kInputChunk = 4096;

std::string TooSmall(int rows, int cols) {
  return "logwright: the terminal is " + std::to_string(cols) + " x " + std::to_string(rows) +
         "; it must be at least 80 x 25";
}

// NO_COLOR set and not empty asks for no colour: the screen is then drawn as
// on a monochrome terminal, with bold and reverse video.
bool ColourRefused() {
  const char* noColor = std::getenv("NO_COLOR");
  return noColor != nullptr && noColor[0] != '\0';
}

std::string Capability(const char* name) {
  const char* text = tigetstr(name);
  return text != nullptr && text != reinterpret_cast<const char*>(-1) ? text : "";
}

}  // namespace

TerminalHost::TerminalHost() {
  std::setlocale(LC_ALL, "");
  utf8_ = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  if (!isatty(STDIN_FILENO)) throw TerminalRefused("logwright: standard input is not a terminal");
  if (!isatty(STDOUT_FILENO)) {
    throw TerminalRefused("logwright: standard output is not a terminal");
  }
  termios shellModes{};
  tcgetattr(STDIN_FILENO, &shellModes);

  // The handlers go in first: ncurses then leaves these signals to us.
  signals_.emplace();
  const char* term = std::getenv("TERM");
  std::string termName = term != nullptr ? term : "";
  if (termName.empty()) {
    throw TerminalRefused("logwright: TERM is not set, so the terminal type is unknown");
  }
  // The size is the terminal's own: a COLUMNS or LINES left in the
  // environment (from another window, or set by hand) would have the screen
  // drawn for a terminal that is not there.
  use_env(FALSE);
  use_tioctl(TRUE);
  // Terminfo is asked first because newterm leaks its half-made screen when
  // the type is unknown; newterm, unlike initscr, returns instead of exiting.
  int error = 0;
  SCREEN* screen = nullptr;
  if (setupterm(termName.c_str(), STDOUT_FILENO, &error) == OK) {
    del_curterm(cur_term);
    screen = newterm(nullptr, stdout, stdin);
  }
  if (screen == nullptr) {
    throw TerminalRefused("logwright: unknown terminal type \"" + termName + "\" (TERM)");
  }
  screen_.emplace(
      screen, utf8_ ? CursesScreen::Characters::kUnicode : CursesScreen::Characters::kAscii,
      ColourRefused() ? CursesScreen::Colour::kRefused : CursesScreen::Colour::kWhereAble);
  // The console's own entries: linux, linux-16color, linux-m and the like.
  linuxConsole_ = termName == "linux" || termName.starts_with("linux-");
  if (Capability("cup").empty()) {
    throw TerminalRefused("logwright: the terminal type \"" + termName +
                          "\" cannot move the cursor");
  }
  signals_->SetEmergencyRestore(shellModes,
                                Capability("sgr0") + Capability("cnorm") + Capability("rmcup"));
  AwaitRoom();
}

TerminalHost::~TerminalHost() {
  Close(LastScreen::kDrop);
}

// Read from the same clock as UntilNextSecond: time() may lag it by a
// kernel tick, and the title clock would then wake just before its second.
DateTime TerminalHost::Now() {
  timespec precise{};
  clock_gettime(CLOCK_REALTIME, &precise);
  std::time_t now = precise.tv_sec;
  std::tm local{};
  localtime_r(&now, &local);
  // The C library counts years from 1900 and months from 0.
  constexpr int kTmFirstYear = 1900;
  return {local.tm_year + kTmFirstYear,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec};
}

std::chrono::milliseconds TerminalHost::UntilNextSecond() {
  timespec precise{};
  clock_gettime(CLOCK_REALTIME, &precise);
  // Rounded up and a millisecond more, so that the wait ends inside the new
  // second even if the steady clock of the wait runs a shade apart.
  auto left = std::chrono::seconds(1) - std::chrono::nanoseconds(precise.tv_nsec);
  return std::chrono::ceil<std::chrono::milliseconds>(left) + kIntoTheNewSecond;
}

// The Linux console's bell takes a pitch and a length, so there each tone is
// played as it is. Any other terminal has one sound, the bell, and no pitch:
// a tune rings it once at its start and keeps its length in silence.
void TerminalHost::Tone(int hz, int ticks) {
  Show();
  Clock::time_point start = Clock::now();
  Clock::duration length = ToneLength(ticks);
  if (linuxConsole_) {
    screen_->ConsoleTone(
        hz, static_cast<int>(std::chrono::round<std::chrono::milliseconds>(length).count()));
  } else if (!lastToneEnd_ || start - *lastToneEnd_ > kToneRunGap) {
    screen_->Beep();
  }
  Pump(start + length, PumpUntil::kDeadline);
  lastToneEnd_ = Clock::now();
}

void TerminalHost::Close(LastScreen last) {
  if (!screen_) return;
  screen_->Leave();
  // The program's screen memory may be gone by now; the frame last sent is
  // what the user saw.
  if (last == LastScreen::kKeep) {
    std::string text =
        "\r" + LastScreenText(screen_->shown(),
                              {.utf8 = utf8_, .escapes = true, .colors = screen_->colors()},
                              screen_->cursorRow(), Capability("cuu1"));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  tcflush(STDIN_FILENO, TCIFLUSH);
  screen_.reset();
  signals_.reset();
}

void TerminalHost::Show() {
  if (video() != nullptr && screen_->fits()) screen_->Show(*video(), *console());
}

void TerminalHost::PollOnce(Clock::time_point wake) {
  if (auto pending = decoder_.Deadline(); pending && *pending < wake) wake = *pending;
  timespec limit{};
  timespec* timeout = nullptr;
  if (wake != Clock::time_point::max()) {
    auto left = std::max(Clock::duration::zero(), wake - Clock::now());
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    limit.tv_sec = static_cast<time_t>(seconds.count());
    limit.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count());
    timeout = &limit;
  }
  pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {signals_->fd(), POLLIN, 0}, {watched(), POLLIN, 0}};
  if (ppoll(fds, watched() >= 0 ? 3 : 2, timeout, nullptr) > 0) {
    if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) MarkWatchedReady();
    if ((fds[1].revents & POLLIN) != 0) {
      for (int signal : signals_->Take()) Answer(signal);
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReadInput();
    if ((fds[0].revents & POLLNVAL) != 0) EndBy(SIGHUP);
  }
  decoder_.Flush(Clock::now(), decoded_);
  keys().Push(decoded_);
  decoded_.clear();
}

void TerminalHost::ReadInput() {
  // A flood of input goes by in few reads.
  char bytes[kInputChunk];
  ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  if (n > 0) {
    // The terminal is read whenever it has sent, during pauses and
    // animations too, so one read is what it sent at once: an Alt key's one
    // write comes as a read of its own.
    decoder_.Feed(std::string_view(bytes, static_cast<size_t>(n)), Clock::now(), decoded_);
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The terminal has gone away: as good as a hang-up.
    EndBy(SIGHUP);
  }
}

void TerminalHost::Answer(int signal) {
  if (signal == SIGINT && awaitingRoom_) GiveUpWaiting();
  if (SignalPipe::Ends(signal)) EndBy(signal);
  if (signal == SIGTSTP) Suspend();
  if (signal == SIGTSTP || signal == SIGCONT) screen_->Restore();
  if (signal == SIGTSTP || signal == SIGCONT || signal == SIGWINCH) TakeNewSize();
}

void TerminalHost::Suspend() {
  // The other processes of the job (make, a wrapper script) stop at once, and
  // their shell may have taken the terminal back before we get here. Then the
  // terminal is the shell's: switching screens now would wipe its prompt, and
  // setting modes from the background would stop us halfway (SIGTTOU).
  sigset_t ttou;
  sigset_t previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  if (tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    screen_->Leave();
    std::fflush(stdout);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  signals_->StopHere();
}

void TerminalHost::TakeNewSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    screen_->Resize(size.ws_row, size.ws_col);
  }
  Show();
}

// Most terminals open at 80 x 24. Rather than refuse, the program shows the
// notice that a terminal made too small gets and starts once it is large
// enough; Escape and Ctrl-C give up, since the program has not begun.
void TerminalHost::AwaitRoom() {
  if (LINES >= Video::kRows && COLS >= Video::kCols) return;
  awaitingRoom_ = true;
  screen_->Resize(LINES, COLS);
  if (!WaitForRoom()) GiveUpWaiting();
  awaitingRoom_ = false;
}

void TerminalHost::GiveUpWaiting() {
  std::string why = TooSmall(LINES, COLS);
  Close(LastScreen::kDrop);
  throw TerminalRefused(why);
}

void TerminalHost::EndBy(int signal) {
  SignalPipe::LetOutputFlow();  // or the restoring writes could wait for ever
  Close(LastScreen::kDrop);
  if (endingSignalsThrow_) throw EndingSignal{signal};
  SignalPipe::DieBy(signal);
}

}  // namespace lw
