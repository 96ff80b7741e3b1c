/*
 * Works out what kind of board a script expects, lets options override that, and lists the boards
 * to try. DeriveTraits reads the script's waits and sends in order and compares the wait texts
 * with the model's prompts; what the script does not reveal keeps its default. ApplyTraits then
 * changes single traits by name and records which ones were set, and AllBoards varies the traits
 * that are not on that list. TraitValue and Describe turn traits back into text. A new trait has
 * to be added to the table of names and to each function that goes through the traits by name.
 */
#include "dryrun/traits.h"

#include <algorithm>

#include "dryrun/board_texts.h"
#include "dryrun/tokens.h"

namespace lw::dryrun {

namespace {

using lines::Form;

// Every prompt and text of the model that a wait could meet. Texts that
// carry a number or a name take a typical one.
std::vector<std::string> ModelTexts() {
  std::vector<std::string> all = {
      std::string(texts::kLanguagesHeading),
      std::string(texts::kLanguagePrompt),
      std::string(texts::kGraphicsPrompt),
      std::string(texts::kFirstNamePrompt),
      std::string(texts::kLastNamePrompt),
      std::string(texts::kPasswordPrompt),
      std::string(texts::kPressEnter),
      std::string(texts::kBulletinScan),
      std::string(texts::kMailScanPrompt),
      std::string(texts::kMailScanning),
      std::string(texts::kMailAborts),
      texts::CommandPrompt(58),
      std::string(texts::kDatePrompt),
      std::string(texts::kDirectoryPrompt),
      texts::MorePrompt(57),
      std::string(texts::kDownloadNamePrompt),
      texts::Checking("JOHN"),
      std::string(texts::kProtocolPrompt),
      std::string(texts::kDownloadGoPrompt),
      std::string(texts::kSending),
      texts::TransferSuccessful("JOHN"),
      std::string(texts::kLogoffPrompt),
      texts::MinutesUsed(3),
      texts::ThanksForCalling("JOHN"),
  };
  // Each language is a text of its own, numbered from 1, so a wait cannot match across two names.
  int number = 1;
  for (std::string_view language : texts::kLanguageNames) {
    all.push_back(std::to_string(number++) + " - " + std::string(language));
  }
  return all;
}

// The text must occur in the prompt as one piece, with the same case. An empty text is refused
// because find would report it in every prompt.
bool In(std::string_view text, std::string_view prompt) {
  return !text.empty() && prompt.find(text) != std::string_view::npos;
}

// The statements that do something, without notes, spacers and labels.
std::vector<const Statement*> Acting(const Script& script) {
  std::vector<const Statement*> acting;
  for (const Statement& st : script.statements) {
    if (st.form != Form::kNote && st.form != Form::kSpacer && st.form != Form::kLabel) {
      acting.push_back(&st);
    }
  }
  return acting;
}

// Accepts null, so callers can pass the missing neighbour of a last statement or a wait that has
// not come yet.
bool WaitIn(const Statement* st, std::string_view prompt) {
  return st != nullptr && st->form == Form::kWait && In(st->Typed(), prompt);
}

std::optional<bool> YesNo(std::string_view value) {
  if (value == "yes") return true;
  if (value == "no") return false;
  return std::nullopt;
}

// At most three digits are read, so the sum cannot overflow. "40" goes through 4 to 40; "12" with
// a most of 9 gives none, as do signs and blanks.
std::optional<int> Number(std::string_view value, int most) {
  if (value.empty() || value.size() > 3) return std::nullopt;
  int n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n > most) return std::nullopt;
  return n;
}

const char* YesNoText(bool value) {
  return value ? "yes" : "no";
}

}  // namespace

bool ModelShows(std::string_view text) {
  return !PromptsHolding(text).empty();
}

// Whole prompts that contain the text, in the model's order; more than one means that a wait for
// it could match in several places.
std::vector<std::string> PromptsHolding(std::string_view text) {
  std::vector<std::string> holding;
  for (const std::string& prompt : ModelTexts()) {
    if (In(text, prompt)) holding.push_back(prompt);
  }
  return holding;
}

Traits DeriveTraits(const Script& script) {
  Traits traits;
  const std::vector<const Statement*> acting = Acting(script);
  // The next acting statement, or null after the last one.
  auto after = [&](size_t i) { return i + 1 < acting.size() ? acting[i + 1] : nullptr; };
  // The prompt each send answers is the one its last wait waited for.
  const Statement* lastWait = nullptr;
  // Each flag lets only the first password, mail answer, listing, download or goodbye decide its
  // trait; later ones change nothing.
  bool passwordSeen = false;
  bool mailSeen = false;
  bool downloadSeen = false;
  bool goodbyeSeen = false;
  bool listingSeen = false;
  int commands = 0;
  bool ownStarted = false;
  for (size_t i = 0; i < acting.size(); ++i) {
    const Statement* st = acting[i];
    if (st->form == Form::kWait) {
      std::string_view text = st->Typed();
      // A text found in both prompts does not show which one is meant, so it says nothing about
      // languages.
      if (In(text, texts::kLanguagePrompt) && !In(text, texts::kGraphicsPrompt)) {
        traits.languages = 3;
      }
      if (In(text, texts::MorePrompt(57))) traits.newFiles = 40;
      // A text that the model never shows is taken as a prompt of this board's own. Its place is
      // the number of N and D commands sent before the first such text: after one N and one D it
      // is 2.
      if (!text.empty() && !ModelShows(text)) {
        traits.ownPrompts.emplace_back(text);
        if (!ownStarted) traits.ownPromptsAfter = commands;
        ownStarted = true;
      }
      lastWait = st;
      continue;
    }
    if (st->form != Form::kSend) continue;
    std::vector<std::string> tokens = Tokens(st->Typed());
    std::string first = tokens.empty() ? "" : Upper(tokens[0]);
    if (!passwordSeen && WaitIn(lastWait, texts::kPasswordPrompt)) {
      passwordSeen = true;
      // The script waits for Enter right after the password only if its board pauses there, so the
      // next statement settles the trait either way.
      traits.logonPause = WaitIn(after(i), texts::kPressEnter);
      continue;
    }
    if (!mailSeen && WaitIn(lastWait, texts::kMailScanPrompt)) {
      mailSeen = true;
      // Only an empty answer or Y tells anything about the pause after the mail; any other answer
      // leaves the default.
      if (first.empty() || first == "Y") traits.mailPause = WaitIn(after(i), texts::kPressEnter);
      continue;
    }
    // These answers are not commands. Without this, an "N" to the graphics prompt would be counted
    // and read as a listing of new files.
    if (WaitIn(lastWait, texts::kFirstNamePrompt) || WaitIn(lastWait, texts::kGraphicsPrompt) ||
        WaitIn(lastWait, texts::kLanguagePrompt)) {
      continue;
    }
    if (first == "N" || first == "D") ++commands;
    if (first == "N" && !listingSeen) {
      listingSeen = true;
      // Only an N followed by a date that is not also a directory means that the date comes first.
      // An N alone, or with anything else after it, gives true.
      traits.dirFirst = tokens.size() < 2 || IsDirectory(tokens[1]) || !IsDate(tokens[1]);
    }
    if (first == "D" && !downloadSeen) {
      downloadSeen = true;
      const Statement* next = after(i);
      if (next != nullptr && next->form == Form::kDownload) {
        // Here `next` is the Download itself, so after(i + 1) is the statement behind it. A wait
        // for Enter there puts the prompt after the transfer; anything else means none. If neither
        // a Download nor the go prompt follows the D, the default stays.
        traits.downloadPrompt = WaitIn(after(i + 1), texts::kPressEnter) ? DownloadPrompt::kAfter
                                                                         : DownloadPrompt::kNone;
      } else if (WaitIn(next, texts::kDownloadGoPrompt)) {
        traits.downloadPrompt = DownloadPrompt::kBefore;
      }
    }
    if (first == "G" && !goodbyeSeen) {
      goodbyeSeen = true;
      traits.logoffWarning = WaitIn(after(i), texts::kLogoffPrompt);
    }
  }
  return traits;
}

// Returns none on success, otherwise the message for the user. Items take effect one by one, so
// those before a bad one are already in `traits` and `fixed`. A trait named twice keeps its last
// value.
std::optional<std::string> ApplyTraits(std::string_view list, Traits& traits,
                                       std::vector<std::string>& fixed) {
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    // The rest after a comma may be empty, which ends the loop, so "languages=3," is accepted.
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    size_t equals = item.find('=');
    std::string_view name = item.substr(0, equals);
    // An item without an equals sign gets an empty value, which every branch below refuses.
    std::string_view value =
        equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
    const TraitEntry* entry = nullptr;
    for (const TraitEntry& candidate : kTraitTable) {
      if (candidate.name == name) entry = &candidate;
    }
    if (entry == nullptr) {
      std::string known;
      for (const TraitEntry& candidate : kTraitTable) {
        known += (known.empty() ? "" : ", ") + std::string(candidate.name);
      }
      return "unknown board trait \"" + std::string(name) + "\" (the traits: " + known + ")";
    }
    bool good = true;
    if (name == "languages") {
      std::optional<int> n = Number(value, 9);
      good = n.has_value();
      if (good) traits.languages = *n;
    } else if (name == "new-files") {
      std::optional<int> n = Number(value, 999);
      good = n.has_value();
      if (good) traits.newFiles = *n;
    } else if (name == "download-prompt") {
      if (value == "after") {
        traits.downloadPrompt = DownloadPrompt::kAfter;
      } else if (value == "before") {
        traits.downloadPrompt = DownloadPrompt::kBefore;
      } else if (value == "none") {
        traits.downloadPrompt = DownloadPrompt::kNone;
      } else {
        good = false;
      }
    } else {
      // Every name in the table not handled above lands here as yes or no. A new yes/no trait
      // needs its own line, or its value would be accepted without effect.
      std::optional<bool> yes = YesNo(value);
      good = yes.has_value();
      if (good && name == "logon-pause") traits.logonPause = *yes;
      if (good && name == "mail-pause") traits.mailPause = *yes;
      if (good && name == "logoff-warning") traits.logoffWarning = *yes;
      if (good && name == "dir-first") traits.dirFirst = *yes;
    }
    if (!good) {
      return "board trait " + std::string(name) + " takes " + std::string(entry->values) +
             ", not \"" + std::string(value) + "\"";
    }
    fixed.emplace_back(name);
  }
  return std::nullopt;
}

// With nothing fixed and three languages on the script's board, the loops make 2 * 2 * 2 * 3 * 2 *
// 2 = 96 boards; each fixed yes/no trait halves that. Traits outside the loops, such as the number
// of new files, are copied from `own`.
std::vector<Traits> AllBoards(const Traits& own, const std::vector<std::string>& fixed) {
  auto isFixed = [&](std::string_view name) {
    return std::find(fixed.begin(), fixed.end(), name) != fixed.end();
  };
  // A board of one language asks for none: the other kind is a board of several.
  std::vector<int> languages = {own.languages};
  // A board of 5 languages is paired as 0 and 5; one of 0 or 1 gives 0 and 3.
  if (!isFixed("languages")) languages = {0, own.languages >= 2 ? own.languages : 3};
  auto bools = [&](std::string_view name, bool value) {
    return isFixed(name) ? std::vector<bool>{value} : std::vector<bool>{true, false};
  };
  std::vector<DownloadPrompt> prompts = {own.downloadPrompt};
  if (!isFixed("download-prompt")) {
    prompts = {DownloadPrompt::kAfter, DownloadPrompt::kBefore, DownloadPrompt::kNone};
  }
  // The script's own board goes first, in the row that PrintBoardTable stars, and the comparison
  // in the loops keeps it from appearing twice.
  std::vector<Traits> all = {own};
  for (int lang : languages) {
    for (bool logonPause : bools("logon-pause", own.logonPause)) {
      for (bool mailPause : bools("mail-pause", own.mailPause)) {
        for (DownloadPrompt prompt : prompts) {
          for (bool warning : bools("logoff-warning", own.logoffWarning)) {
            for (bool dirFirst : bools("dir-first", own.dirFirst)) {
              Traits board = own;
              board.languages = lang;
              board.logonPause = logonPause;
              board.mailPause = mailPause;
              board.downloadPrompt = prompt;
              board.logoffWarning = warning;
              board.dirFirst = dirFirst;
              if (!(board == own)) all.push_back(board);
            }
          }
        }
      }
    }
  }
  return all;
}

// Spells values as ApplyTraits reads them, so the two must change together. An unknown name gives
// an empty text.
std::string TraitValue(const Traits& traits, std::string_view name) {
  if (name == "languages") return std::to_string(traits.languages);
  if (name == "logon-pause") return YesNoText(traits.logonPause);
  if (name == "mail-pause") return YesNoText(traits.mailPause);
  if (name == "download-prompt") {
    switch (traits.downloadPrompt) {
      case DownloadPrompt::kBefore:
        return "before";
      case DownloadPrompt::kAfter:
        return "after";
      case DownloadPrompt::kNone:
        return "none";
    }
  }
  if (name == "logoff-warning") return YesNoText(traits.logoffWarning);
  if (name == "dir-first") return YesNoText(traits.dirFirst);
  if (name == "new-files") return std::to_string(traits.newFiles);
  return "";
}

// Follows the order of the trait table and parts the items with blanks, whereas ApplyTraits
// expects commas.
std::string Describe(const Traits& traits) {
  std::string text;
  for (const TraitEntry& entry : kTraitTable) {
    if (!text.empty()) text += ' ';
    text += std::string(entry.name) + "=" + TraitValue(traits, entry.name);
  }
  return text;
}

}  // namespace lw::dryrun
