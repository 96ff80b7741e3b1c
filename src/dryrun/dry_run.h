#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "dryrun/report.h"
#include "run/script_reader.h"
#include "board/traits.h"

// The dry run as a whole: a script played on a modelled board, a pure
// function of the script and the board's traits.
namespace lw::dryrun {

// What a dry run plays.
using board::Traits;
using run::Script;
using run::Warning;

struct DryRunOptions {
  std::string file;
  std::vector<std::string> boards;  // each "TRAIT=VALUE,..."
  bool allBoards = false;
  bool showPassword = false;
  bool quiet = false;  // no warnings or notes about the script
};

// The script's warnings: typed texts that a quote or a bar cuts, wait texts
// that match elsewhere too, texts longer than the board's field.
// The questionnaire's own wait texts, which every script it writes shares,
// are left to one note instead.
std::vector<Warning> ScriptWarnings(const Script& script);
// "the questionnaire's fixed waits ... also match elsewhere; ..."; empty
// when the script's fixed waits match nowhere else.
std::string FixedWaitsNote(const Script& script);

// One call of the script on one board.
Report DryRunScript(const Script& script, const Traits& traits);

// The command's exit status: the call ends normally on every board played,
// the script fails on one, or the file is no script or an option is bad.
inline constexpr int kEndsNormally = 0;
inline constexpr int kScriptFails = 1;
inline constexpr int kNotPlayed = 2;
int RunDryRun(const DryRunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace lw::dryrun
