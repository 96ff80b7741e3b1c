/*
 * Runs a program in a private tmux server and lets a test type at it, read its screen and measure
 * it. The constructor writes a shell script that starts the program and leaves its process id,
 * exit status and terminal settings as files in a control directory. Input, screen and size go
 * through tmux commands, each run as a child process by RunCommand; the exit, the bells and the
 * process figures come from the control files and /proc. The waits poll, since nothing tells the
 * test that the screen has changed. The destructor stops the server.
 */
#include "e2e/tmux_run.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace lw::e2e {

namespace {

constexpr auto kPollEvery = 50ms;

// Makes one shell word of the text. A single quote can't stand inside single quotes, so it closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string Quote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Blank lines are kept, so that an index still matches a screen row; the newline at the end adds
// no extra one.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The DEC line-drawing set as tmux's terminfo entry offers it.
std::string_view LineDrawing(char c) {
  // An empty result means the set has no drawing for the character, and AsShown then keeps it as
  // it is.
  switch (c) {
    case 'j':
      return "┘";
    case 'k':
      return "┐";
    case 'l':
      return "┌";
    case 'm':
      return "└";
    case 'n':
      return "┼";
    case 'q':
      return "─";
    case 't':
      return "├";
    case 'u':
      return "┤";
    case 'v':
      return "┴";
    case 'w':
      return "┬";
    case 'x':
      return "│";
    case 'a':
      return "▒";
    case '0':
      return "█";
    case '`':
      return "◆";
    case 'f':
      return "°";
    case 'g':
      return "±";
    case '~':
      return "·";
    case ',':
      return "←";
    case '+':
      return "→";
    case '-':
      return "↑";
    case '.':
      return "↓";
    case 'y':
      return "≤";
    case 'z':
      return "≥";
    case '{':
      return "π";
    case '}':
      return "£";
    default:
      return {};
  }
}

// A row of `capture-pane -e` as the eye sees it: SGR sequences dropped,
// characters between SO and SI taken from the line-drawing set.
std::string AsShown(const std::string& coloured) {
  std::string shown;
  bool lines = false;
  for (size_t i = 0; i < coloured.size(); ++i) {
    char c = coloured[i];
    if (c == '\x1b' && i + 1 < coloured.size() && coloured[i + 1] == '[') {
      // Step past ESC and [, then on to the final byte, which the loop's own ++i drops: ESC [ 1 ;
      // 7 m before a letter leaves just the letter.
      i += 2;
      while (i < coloured.size() && !(coloured[i] >= 0x40 && coloured[i] <= 0x7e)) ++i;
    } else if (c == '\x0e' || c == '\x0f') {
      lines = c == '\x0e';
    } else if (std::string_view drawn = lines ? LineDrawing(c) : ""; !drawn.empty()) {
      shown += drawn;
    } else {
      shown += c;
    }
  }
  return shown;
}

// The condition is tested before the clock, so a limit of 0ms still gives one look. Tests use that
// to ask whether the program has ended without waiting for it.
template <typename Ready>
bool PollUntil(std::chrono::milliseconds limit, Ready ready) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kPollEvery);
  }
}

}  // namespace

// Runs argv without a shell and collects both output streams until they close. The status is the
// exit code, 127 when the program could not be started, or -1 when a signal ended it.
CommandResult RunCommand(const std::vector<std::string>& argv) {
  int out[2];
  int err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    close(err[0]);
    close(err[1]);
    // A test run from inside tmux must not talk to that tmux.
    unsetenv("TMUX");
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // The parent must give up its write ends, or the reads below would never see the end of the
  // streams.
  close(out[1]);
  close(err[1]);
  CommandResult result;
  // Both streams at once, so that neither fills its pipe while the other is read.
  pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&result.output, &result.errors};
  int open = 2;
  while (open > 0) {
    if (poll(streams, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(streams[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(streams[i].fd);
        // poll skips a negative descriptor, so a finished stream stays in the array without waking
        // the loop again.
        streams[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TmuxRun::TmuxRun(const std::filesystem::path& workDir, Launch launch) {
  static std::atomic<int> serial{0};
  // The process id keeps test programs running side by side apart, and the serial number separates
  // runs within one of them, so each has its own tmux server.
  socket_ = "logwright-e2e-" + std::to_string(getpid()) + "-" + std::to_string(serial++);

  std::string ctl = control_.path().string();
  std::string input = launch.input.empty() ? "" : " < " + Quote(launch.input);
  std::string environment;
  for (const std::string& setting : launch.environment) environment += " " + Quote(setting);
  // The quick clock is only for the default binary; a launch that names its own program runs at
  // real time.
  if (launch.clock != ProgramClock::kReal && launch.program.empty()) {
    environment += " LD_PRELOAD=" + Quote(LOGWRIGHT_QUICK_CLOCK_LIBRARY) +
                   " LOGWRIGHT_QUICK_CLOCK=" + std::to_string(kQuickClockSpeed);
    if (launch.clock == ProgramClock::kQuickBanner) {
      environment += " LOGWRIGHT_QUICK_CLOCK_FOR=" + std::to_string(kBannerSeconds);
    }
  }
  // The inner sh writes its own process id and then execs the program, which keeps that id, so Pid
  // names the program and not a shell. The launch's settings come after the -u options and the
  // defaults, so NO_COLOR=1 there takes effect. The status is written under another name and moved
  // into place, so WaitForExit can't read it half written. The last sleep keeps the pane open, so
  // the final screen can still be captured.
  std::ofstream wrapper(control_.File("run.sh"));
  wrapper << "ctl=" << Quote(ctl) << "\n"
          << "cd " << Quote(workDir.string())
          << " || exit 99\n"
          // Ctrl-C is for the program; a trap (not an ignore) leaves it the default.
          << "trap : INT QUIT\n"
          << launch.shellSetup << "\n"
          << "stty -g > \"$ctl/stty.before\"\n"
          << "env -u LC_ALL -u NO_COLOR LANG=" << Quote(launch.lang)
          << " TERM=" << Quote(launch.term) << environment
          << " sh -c 'echo $$ > \"$0/pid\"; exec \"$1\"' \"$ctl\" "
          << Quote(launch.program.empty() ? LOGWRIGHT_BINARY : launch.program) << input
          << " 2> \"$ctl/stderr\"\n"
          << "status=$?\n"
          << "stty -g > \"$ctl/stty.after\"\n"
          << "echo $status > \"$ctl/status.new\" && mv \"$ctl/status.new\" \"$ctl/status\"\n"
          << "echo EXIT:$status\n"
          << "exec sleep 120\n";
  // The script must be on disk in full before tmux starts a shell on it.
  wrapper.close();
  std::string script = "sh " + Quote(control_.File("run.sh"));
  // tmux counts nothing itself; a hook notes each bell in a file.
  Tmux({"new-session", "-d", "-s", "lw", "-x", std::to_string(launch.cols), "-y",
        std::to_string(launch.rows), launch.fromShell ? "env ENV= PS1='$ ' sh -i" : script});
  // Quoted twice because it is read twice: tmux takes off the outer quotes, the shell the inner
  // ones.
  Tmux({"set-hook", "-g", "alert-bell",
        "run-shell " + Quote("echo >> " + Quote(control_.File("bells")))});
  if (launch.fromShell) {
    Type(script);
    Press("Enter");
  }
}

TmuxRun::~TmuxRun() {
  Tmux({"kill-server"});
}

// No user configuration is read, so the tests behave alike on every machine. Only the output is
// returned: a tmux command that fails shows up as missing text, not as an error.
std::string TmuxRun::Tmux(std::vector<std::string> args) {
  std::vector<std::string> argv = {TMUX_PROGRAM, "-u", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand(argv).output;
}

// With -l the text goes as characters, so "Enter" types five letters; Press has tmux look the name
// up as a key.
void TmuxRun::Type(std::string_view text) {
  Tmux({"send-keys", "-t", "lw", "-l", std::string(text)});
}

void TmuxRun::Press(std::string_view key) {
  Tmux({"send-keys", "-t", "lw", std::string(key)});
}

// Sends the bytes in a single command, so ESC and x arrive together as 1b 78, as a terminal sends
// Alt-x.
void TmuxRun::SendBytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", "lw", "-H"};
  for (char c : bytes) {
    char hex[3];
    // Without the cast a byte from 0x80 up could be sign-extended, and e2 would print as ffffffe2,
    // cut to ff.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    args.emplace_back(hex);
  }
  Tmux(args);
}

// -r keeps line feeds from being turned into carriage returns, and -d drops the buffer once
// pasted.
void TmuxRun::Paste(const std::filesystem::path& file) {
  Tmux({"load-buffer", "-b", "paste", file.string()});
  Tmux({"paste-buffer", "-d", "-r", "-b", "paste", "-t", "lw"});
}

std::vector<std::string> TmuxRun::Rows() {
  std::vector<std::string> rows = RowsWithColours();
  for (std::string& row : rows) row = AsShown(row);
  return rows;
}

// -N keeps the spaces at the end of a row and -e the colour sequences; Screen asks for neither.
std::vector<std::string> TmuxRun::RowsWithColours() {
  return SplitLines(Tmux({"capture-pane", "-p", "-N", "-e", "-t", "lw"}));
}

// Rows count from 1, as on the screen; a row outside the pane is empty.
std::string TmuxRun::Row(int row) {
  std::vector<std::string> rows = Rows();
  return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row - 1)] : "";
}

std::string TmuxRun::Screen() {
  return Tmux({"capture-pane", "-p", "-t", "lw"});
}

// The rows are joined by newlines, so text that runs over the end of a row is not found.
bool TmuxRun::WaitForText(std::string_view text, std::chrono::milliseconds limit) {
  return PollUntil(limit, [&] { return Screen().find(text) != std::string::npos; });
}

bool TmuxRun::WaitUntilGone(std::string_view text, std::chrono::milliseconds limit) {
  return PollUntil(limit, [&] { return Screen().find(text) == std::string::npos; });
}

// A program ended by a signal gives the shell's 128 plus its number, 143 for SIGTERM. No value
// means it was still running at the limit.
std::optional<int> TmuxRun::WaitForExit(std::chrono::milliseconds limit) {
  if (!PollUntil(limit, [&] { return std::filesystem::exists(control_.File("status")); })) {
    return std::nullopt;
  }
  return std::stoi(ReadControl("status"));
}

int TmuxRun::Pid(std::chrono::milliseconds limit) {
  // The shell creates the file before it writes to it, so its being there is not enough; wait for
  // content.
  if (!PollUntil(limit, [&] { return !ReadControl("pid").empty(); })) return -1;
  return std::stoi(ReadControl("pid"));
}

bool TmuxRun::WaitUntilStopped(bool stopped, std::chrono::milliseconds limit) {
  std::string stat = "/proc/" + std::to_string(Pid()) + "/stat";
  return PollUntil(limit, [&] {
    std::ifstream in(stat);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name may hold parentheses itself, so look for the last one. If the process is gone there
    // is none, and neither state is reported.
    size_t paren = text.rfind(')');
    // The state follows the command name: T when stopped.
    return paren != std::string::npos && paren + 2 < text.size() &&
           (text[paren + 2] == 'T') == stopped;
  });
}

std::string TmuxRun::PaneTty() {
  std::string tty = Tmux({"display-message", "-p", "-t", "lw", "#{pane_tty}"});
  while (!tty.empty() && tty.back() == '\n') tty.pop_back();
  return tty;
}

// Asks from outside through the pane's device, so nothing is typed at the program.
std::string TmuxRun::SttyNow() {
  return RunCommand({"stty", "-g", "-F", PaneTty()}).output;
}

void TmuxRun::SetStty(const std::vector<std::string>& settings) {
  std::vector<std::string> argv = {"stty", "-F", PaneTty()};
  argv.insert(argv.end(), settings.begin(), settings.end());
  RunCommand(argv);
}

void TmuxRun::Resize(int cols, int rows) {
  Tmux({"resize-window", "-t", "lw", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

TmuxRun::Cursor TmuxRun::CursorNow() {
  std::istringstream fields(
      Tmux({"display-message", "-p", "-t", "lw", "#{cursor_y} #{cursor_x} #{cursor_flag}"}));
  Cursor cursor;
  fields >> cursor.row >> cursor.col >> cursor.visible;
  // tmux counts from 0; add one to agree with Row.
  ++cursor.row;
  ++cursor.col;
  return cursor;
}

// Copies only what the pane puts out from now on, so call it before the output that matters.
void TmuxRun::RecordOutput(const std::filesystem::path& file) {
  Tmux({"pipe-pane", "-O", "-t", "lw", "cat >> " + Quote(file.string())});
}

// Call it while the program runs, as its /proc entry goes with it. At 100 ticks a second, 150 user
// and 50 system ticks make 2000 ms.
std::chrono::milliseconds TmuxRun::CpuTime() {
  std::ifstream in("/proc/" + std::to_string(Pid()) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields 14 and 15, user and system time in clock ticks, follow the
  // command name in parentheses.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string skip;
  // The text now starts at field 3, the state; eleven fields are skipped to reach 14.
  for (int i = 3; i <= 13; ++i) fields >> skip;
  long user = 0;
  long system = 0;
  fields >> user >> system;
  return std::chrono::milliseconds((user + system) * 1000 / sysconf(_SC_CLK_TCK));
}

long TmuxRun::PeakRssKib() {
  std::ifstream in("/proc/" + std::to_string(Pid()) + "/status");
  for (std::string line; std::getline(in, line);) {
    // The number is in kB; stol passes over the blanks before it and stops at the unit.
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

// The bell hook adds one empty line for each bell, so the newlines are the count.
int TmuxRun::Bells() const {
  std::string lines = ReadControl("bells");
  return static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
}

std::string TmuxRun::ReadControl(const std::string& name) const {
  return control_.Read(name);
}

}  // namespace lw::e2e
