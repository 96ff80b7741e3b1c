#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/script_reader.h"

// How the modelled board is set up: a few named traits, each a way boards of
// the family differ that decides whether a script gets through.
namespace lw::board {

// What the traits are read from.
using run::Script;

enum class DownloadPrompt { kBefore, kAfter, kNone };

struct Traits {
  int languages = 0;       // 0 or 1: not multilingual
  bool logonPause = true;  // a security or news file ending in Press-Enter after the log-on
  bool mailPause = true;   // Press-Enter after the mail-scan table
  DownloadPrompt downloadPrompt = DownloadPrompt::kAfter;
  bool logoffWarning = false;  // "Proceed with logoff?" after G
  bool dirFirst = true;        // N takes the directory before the date
  int newFiles = 8;            // files the new-files listing shows
  bool nameConfirm = false;    // "Is this correct?" after the names
  bool displayWords = false;   // the sysop's displays hold words short waits match

  // The script lines whose waits are for the sysop's own prompts, which the
  // board shows where the script waits for them: the waits that met one on
  // the script's own board.
  std::vector<int> sysopWaits;

  bool operator==(const Traits&) const = default;
};

// One trait as the command line names it.
struct TraitEntry {
  std::string_view name;
  std::string_view values;  // for the usage and messages: "0-9", "yes|no"
  std::string_view meaning;
};
inline constexpr TraitEntry kTraitTable[] = {
    {"languages", "0-9", "languages offered at the start of the call (0 or 1: not multilingual)"},
    {"logon-pause", "yes|no", "a security or news file ending in Press-Enter after the log-on"},
    {"mail-pause", "yes|no", "Press-Enter after the mail-scan table"},
    {"download-prompt", "after|before|none", "where a download's continue-prompt stands"},
    {"logoff-warning", "yes|no", "\"Proceed with logoff?\" after G"},
    {"dir-first", "yes|no", "N takes the directory before the date"},
    {"new-files", "0-999", "files in the new-files listing (a page holds 20)"},
    {"name-confirm", "yes|no", "\"Is this correct?\" after the names"},
    {"display-words", "yes|no",
     "the security, news and mail-scan displays hold \"game\", \"record\", \"words\", "
     "\"yes?\" and \"Conference Command?\""},
};
// The traits --all-boards varies, all but those given with --board; the
// first varies slowest.
inline constexpr std::string_view kVariedTraits[] = {
    "languages", "logon-pause", "mail-pause",   "download-prompt", "logoff-warning",
    "dir-first", "new-files",   "name-confirm", "display-words"};

// The board the script's own answers describe: a script that waits for the
// language prompt meets a multilingual board, and so on.
Traits DeriveTraits(const Script& script);

// Applies "name=value,name=value"; an error message on a bad list or a
// trait already in `fixed`. The names set are added to `fixed`.
std::optional<std::string> ApplyTraits(std::string_view list, Traits& traits,
                                       std::vector<std::string>& fixed);

// Every combination of the set-up traits not in `fixed`, the script's own
// board first.
std::vector<Traits> AllBoards(const Traits& own, const std::vector<std::string>& fixed);

// "languages=0 logon-pause=yes ..."
std::string Describe(const Traits& traits);
// The value of one trait as the table shows it.
std::string TraitValue(const Traits& traits, std::string_view name);

// Every prompt and text of the model that a wait could meet. Texts that
// carry a number or a name take a typical one.
std::vector<std::string> ModelTexts();
// The prompts of the model that hold the text.
std::vector<std::string> PromptsHolding(std::string_view text);

}  // namespace lw::board
