#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/line.h"

// What a played script did, as data: the call event by event, where it went
// wrong first, and the verdict that sums it up. The dry run and the live call
// both end in one.
namespace lw::run {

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

// Whether a report shows the password the script types, or hides it.
enum class Password { kHidden, kShown };
inline Password PasswordShown(bool shown) { return shown ? Password::kShown : Password::kHidden; }

// One verdict line, as the report ends.
std::string VerdictLine(const Verdict& verdict, Password password = Password::kHidden);

// Why a call failed, the password hidden.
const std::string& MaskedWhy(const Failure& failure);
// "07:12"
std::string CallTime(Micros at);

// How the report quotes a text: in double quotes, as the script writes it.
std::string Quote(std::string_view text);

// "a, b, c"
std::string Joined(const std::vector<std::string>& items);

}  // namespace lw::run
