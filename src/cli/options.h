#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dryrun/dry_run.h"

// The command line: which mode the program runs in and with what. One
// table of options and one of modes, so that a new mode is a row in each
// and the rules (operands anywhere, each option only with its modes, one
// line naming a fault) hold for it too.
namespace lw::cli {

enum class Mode {
  kQuestionnaire,  // no mode option: the full-screen questions
  kHelp,
  kVersion,
  kDryRun,
  kCall,        // a script played on a real board over telnet
  kServeBoard,  // the modelled board served over telnet
};

// The live call's and the practice board's settings, as the command line
// gives them; the call layer reads them (there is none on Windows).
struct LiveOptions {
  std::string address;  // --call's HOST[:PORT], --serve-board's [HOST:]PORT
  std::string file;     // --call's script; empty for a call by hand
  std::string downloads = ".";
  std::string transcript;  // where the call's transcript goes; empty for nowhere
  bool batch = false;      // the transcript mode even on a terminal
};

// A call in batch has nobody at the keyboard: the script is all it does.
inline constexpr std::string_view kBatchNeedsScript =
    "--call --batch needs a script file: HOST[:PORT] FILE.SCR";

struct Invocation {
  Mode mode = Mode::kQuestionnaire;
  // The dry run's script (an operand, "-" for standard input) and set-up.
  dryrun::DryRunOptions dryRun;
  LiveOptions live;
};

struct ParsedCommandLine {
  std::optional<Invocation> invocation;
  std::string fault;  // without it: "unknown option '--bogus'"
};

// `args` without the program's own name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string_view>& args);

// The help of a build with the live call and the practice board, or of one
// without them (the Windows build), which names only what it does.
std::string HelpText(bool liveModes = true);
std::string VersionText();
// The two lines of a usage error: the fault and where to read more.
std::string UsageError(std::string_view fault);

// A usage error's exit status; also that of a file that is no script and of
// output that could not be written.
inline constexpr int kUsageStatus = 2;

}  // namespace lw::cli
