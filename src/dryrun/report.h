#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dryrun/line.h"
#include "dryrun/script_reader.h"
#include "dryrun/traits.h"
#include "dryrun/visible.h"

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
    kEcho,    // the board's echo of a typed line
    kRepeat,  // the `cycle` events before it, come round again `times` times more
  } kind;
  Micros at{0};
  int line = 0;  // the script's line; 0 for the board
  std::string text;
  std::string masked;  // the text with the password hidden; empty when nothing is hidden
  // A run of the same event is kept as its first, which happened `times`
  // times, the last at `lastAt`.
  long times = 1;
  Micros lastAt{0};
  int cycle = 0;
  // An echo is shown only where a wait matched on it: elsewhere it only
  // repeats the send before it.
  bool matchedOn = false;
};

// Where the call went wrong first.
struct Failure {
  int line = 0;
  std::string why;       // "waited 180 s for \"tinue\" while the board was asking ..."
  std::string asking;    // what the board was asking, for the table
  std::string jumpedTo;  // the label the time-out jumped to, if any
  Micros at{0};          // when
  // What followed it, told in order after it: the later time-outs, the last
  // in full, and the limit that ended a call that went on.
  long laterTimeouts = 0;
  int lastTimeoutLine = 0;
  Micros lastTimeoutAt{0};
  std::string lastTimeoutWhy;
  std::string end;  // "the script was still running after two hours"

  // `why` with the password hidden; empty when nothing is hidden.
  std::string masked = "";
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
  std::vector<Event> events;
  Verdict verdict;
};

// The warnings about the script, and the note about the questionnaire's own
// wait texts, each on a line of its own.
void PrintWarnings(std::ostream& out, const std::string& file, const std::vector<Warning>& warnings,
                   const std::string& note);
// The report: the transcript and the verdict line.
void PrintReport(std::ostream& out, const Report& report, bool showPassword);
// One verdict line, as the report ends.
std::string VerdictLine(const Verdict& verdict, bool showPassword = false);
// The table of --all-boards: one row a set-up, the script's own board first.
void PrintBoardTable(std::ostream& out, const std::string& file, const std::vector<Report>& runs);
// "07:12"
std::string CallTime(Micros at);

// How the report quotes a text: in double quotes, as the script writes it.
std::string Quote(std::string_view text);
// "a, b, c"
std::string Joined(const std::vector<std::string>& items);

}  // namespace lw::dryrun
