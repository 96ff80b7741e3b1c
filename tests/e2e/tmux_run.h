#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace lw::e2e {

using namespace std::chrono_literals;

struct CommandResult {
  int status = -1;  // the exit status, or -1 when the command did not exit normally
  std::string output;
  std::string errors;  // its standard error
};
// Runs a program with its arguments (no shell) and collects its standard
// output and standard error.
CommandResult RunCommand(const std::vector<std::string>& argv);

// How this build's logwright keeps time in a run. A library preloaded from
// outside (tests/e2e/quick_clock) runs its clocks kQuickClockSpeed times as
// fast as the real ones and its waits as many times shorter: the banner's ten
// seconds pass in one.
enum class ProgramClock {
  kQuick,  // the whole run
  // Quick for the banner only, the real clock after it: for a run that
  // measures the program's own time once it is past the banner (a wait's
  // length, the processor time of an idle screen, how soon it ends).
  kQuickBanner,
  kReal,  // for a run that measures the banner's own time
};
inline constexpr int kQuickClockSpeed = 10;
// The banner's length on the program's clock, from its start.
inline constexpr int kBannerSeconds = 10;

struct Launch {
  int cols = 80;
  int rows = 25;
  std::string term = "tmux-256color";
  std::string lang = "C.UTF-8";
  // When set, the program's standard input comes from this file instead of the pane.
  std::string input;
  // Started from an interactive shell with job control, as a person would
  // start it. Only then may the program stop itself: the kernel does not let
  // a process group without a job-control shell above it stop on SIGTSTP.
  bool fromShell = false;
  // More of the program's environment, as NAME=value. NO_COLOR from the
  // tests' own environment is never passed on: the screens' colours are
  // what most tests check.
  std::vector<std::string> environment;
  // The program to run, when not this build's logwright.
  std::string program;
  // Shell commands the wrapper runs just before it starts the program (a
  // ulimit, say).
  std::string shellSetup;
  // Another program (`program`) always keeps the real clock.
  ProgramClock clock = ProgramClock::kQuick;
};

// The built logwright running in a tmux pane of its own, on a tmux server of
// its own, in `workDir`. A wrapper shell records `stty -g` of the pane before
// the program starts and after it ends, the program's pid, its standard error
// and its exit status. The server goes with the object, whatever happened.
class TmuxRun {
 public:
  explicit TmuxRun(const std::filesystem::path& workDir, Launch launch = {});
  ~TmuxRun();
  TmuxRun(const TmuxRun&) = delete;
  TmuxRun& operator=(const TmuxRun&) = delete;

  // Text typed as it stands, and keys by their tmux names (Enter, Escape, BSpace).
  void Type(std::string_view text);
  void Press(std::string_view key);
  // Bytes written to the program in one write, as a terminal sends the
  // sequence of one key (ESC x for Alt-x), by their hex codes.
  void SendBytes(std::string_view bytes);
  // The bytes of `file` written to the program as typed input, as they stand
  // (line feeds too), at whatever pace the program reads them.
  void Paste(const std::filesystem::path& file);

  // The pane as a person sees it, one string per row, trailing blanks kept:
  // cells drawn in the terminal's line-drawing set come out as the lines
  // they show (tmux keeps them as the letters that select them).
  std::vector<std::string> Rows();
  // The same with the colours as tmux's SGR sequences.
  std::vector<std::string> RowsWithColours();
  // Row 1 to rows of Rows().
  std::string Row(int row);
  std::string Screen();

  // Polls every 50 ms until the pane shows `text`.
  bool WaitForText(std::string_view text, std::chrono::milliseconds limit = 30s);
  bool WaitUntilGone(std::string_view text, std::chrono::milliseconds limit = 30s);
  // The program's exit status (128 + n after signal n) once it has ended.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit = 30s);

  int Pid(std::chrono::milliseconds limit = 10s);
  // Polls until the program is stopped (Ctrl-Z, SIGTSTP) or running again.
  bool WaitUntilStopped(bool stopped, std::chrono::milliseconds limit = 10s);
  // The pane's terminal modes as `stty -g` prints them: before the program
  // started, after it ended, and now (read from outside the pane).
  std::string SttyBefore() const { return ReadControl("stty.before"); }
  std::string SttyAfter() const { return ReadControl("stty.after"); }
  std::string SttyNow();
  // Changes the pane's terminal modes from outside, behind the program's
  // back: `stty` with these settings.
  void SetStty(const std::vector<std::string>& settings);
  std::string Stderr() const { return ReadControl("stderr"); }
  // How many times the terminal bell has rung in the pane.
  int Bells() const;

  void Resize(int cols, int rows);

  // Where the pane's cursor stands (row and column from 1) and whether it shows.
  struct Cursor {
    int row = 0;
    int col = 0;
    bool visible = false;
  };
  Cursor CursorNow();
  // From now on every byte the program writes to the pane is copied to
  // `file`, as it comes, before the terminal interprets it.
  void RecordOutput(const std::filesystem::path& file);

  // The processor time (user and system) the program has used so far.
  std::chrono::milliseconds CpuTime();
  // The most memory the program has held at once (its peak resident set), in KiB.
  long PeakRssKib();

 private:
  std::string Tmux(std::vector<std::string> args);
  std::string PaneTty();
  std::string ReadControl(const std::string& name) const;

  test::TempDir control_;
  std::string socket_;
};

}  // namespace lw::e2e
