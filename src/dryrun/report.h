#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dryrun/line.h"
#include "dryrun/script_reader.h"
#include "dryrun/traits.h"

// A dry run's results as data: the warnings, the call event by event and the
// verdict. One function prints them; tests read the data.
namespace lw::dryrun {

struct Event {
  enum Kind {
    kBoard,     // text the board showed
    kDisplay,   // a display file, shortened
    kNote,      // the model's own note
    kReceiver,  // text the board showed while a download's receiver took the line
    kTimeout,   // the time-out set
    kDial,
    kOnline,  // the on-line test
    kCaller,  // what touches only the caller's side
    kWait,
    kMatched,
    kTimedOut,
    kJump,
    kSend,
    kDownload,
    kReceived,
    kNotReceived,
    kHangUp,
    kStop,
  } kind;
  Micros at{0};
  int line = 0;  // the script's line; 0 for the board
  std::string text;
  std::string masked;  // the text with the password hidden; empty when nothing is hidden
};

// Where the call went wrong first.
struct Failure {
  int line = 0;
  std::string why;       // "waited 180 s for \"tinue\" while the board was asking ..."
  std::string asking;    // what the board was asking, for the table
  std::string jumpedTo;  // the label the time-out jumped to, if any
};

struct Verdict {
  bool passed = false;
  Micros length{0};
  std::vector<std::string> achieved;
  std::vector<std::string> missed;  // "GAME.ZIP not received"
  std::optional<Failure> failure;
  std::string remark;  // something a passing call did that deserves a look
};

struct Report {
  std::string file;
  // Where the call was played, when not on the modelled board: the lines
  // that open the report in place of the board's.
  std::vector<std::string> heading;
  Traits traits;
  std::vector<Warning> warnings;
  std::vector<Event> events;
  Verdict verdict;
};

// The report: its warnings, the transcript and the verdict line.
void PrintReport(std::ostream& out, const Report& report, bool showPassword);
// One verdict line, as the report ends.
std::string VerdictLine(const Verdict& verdict);
// The table of --all-boards: one row a set-up, the script's own board first.
void PrintBoardTable(std::ostream& out, const std::string& file,
                     const std::vector<Warning>& warnings, const std::vector<Report>& runs);
// "07:12"
std::string CallTime(Micros at);
// How the report quotes a text: in double quotes, as the script writes it.
std::string Quote(std::string_view text);
// "a, b, c"
std::string Joined(const std::vector<std::string>& items);

}  // namespace lw::dryrun
