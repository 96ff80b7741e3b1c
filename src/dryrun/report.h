#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "run/line.h"
#include "run/script_reader.h"
#include "board/traits.h"
#include "run/verdict.h"
#include "run/visible.h"

// A dry run's results as data: the warnings, the call event by event and the
// verdict. One function prints them; tests read the data.
namespace lw::dryrun {

// What a report is made of.
using board::Traits;
using run::Event;
using run::Micros;
using run::Verdict;
using run::Warning;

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
// wait texts, each on a line of its own that begins as every message of the
// program does, with "logwright: ", then the file (and the line).
void PrintWarnings(std::ostream& out, const std::string& file, const std::vector<Warning>& warnings,
                   const std::string& note);
// One event as a line of the transcript, without its line end: "00:12  line 4   waits for
// \"o?\""; empty for one the transcript leaves out (an echo no wait matched on).
std::string EventLine(const Event& event, run::Password password);
// The report: the transcript and the verdict line.
void PrintReport(std::ostream& out, const Report& report, run::Password password);
// The table of --all-boards: one row a set-up, the script's own board first.
void PrintBoardTable(std::ostream& out, const std::string& file, const std::vector<Report>& runs);


}  // namespace lw::dryrun
