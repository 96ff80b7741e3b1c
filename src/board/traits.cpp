#include "board/traits.h"

#include <algorithm>

#include "board/board.h"
#include "board/board_texts.h"
#include "run/interpreter.h"
#include "run/tokens.h"

namespace lw::board {

using run::Statement;
using run::Script;
using run::Upper;
using run::Tokens;
using run::IsDirectory;
using run::IsDate;

namespace {

using lines::Form;

// The model's texts that carry a count are quoted with a typical one: early
// in the call, a minute or two into the session.
constexpr int kTypicalCommandMinutesLeft = 58;
constexpr int kTypicalMoreMinutesLeft = 57;
constexpr int kTypicalMinutesUsed = 3;
// A multilingual board, as a script that waits for the language prompt meets
// it and as --all-boards plays it: any number from two on would do.
constexpr int kSeveralLanguages = 3;
// A listing that a script answering More? expects: past one page, so that
// its answers are asked for.
constexpr int kListingPastOnePage = 40;
// The listings --all-boards plays: the default's eight files, and a page and
// a bit, so that a listing without NS stops at More? once.
constexpr int kOnePage = 8;
constexpr int kPastOnePage = 25;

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

bool WaitIn(const Statement* st, std::string_view prompt) {
  return st != nullptr && st->form == Form::kWait && In(st->Typed(), prompt);
}

std::optional<bool> YesNo(std::string_view value) {
  if (value == "yes") return true;
  if (value == "no") return false;
  return std::nullopt;
}

constexpr int kMostLanguages = 9;
constexpr int kMostNewFiles = 999;

// A count of at most three digits, as the command line gives it.
constexpr size_t kMostDigits = 3;
std::optional<int> Number(std::string_view value, int most) {
  if (value.empty() || value.size() > kMostDigits) return std::nullopt;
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

std::string_view DownloadPromptText(DownloadPrompt prompt) {
  switch (prompt) {
    case DownloadPrompt::kBefore:
      return "before";
    case DownloadPrompt::kAfter:
      return "after";
    case DownloadPrompt::kNone:
      return "none";
  }
  return "";
}

}  // namespace

std::vector<std::string> ModelTexts() {
  std::vector<std::string> all = {
      std::string(texts::kLanguagesHeading),
      std::string(texts::kLanguagePrompt),
      std::string(texts::kGraphicsPrompt),
      std::string(texts::kFirstNamePrompt),
      std::string(texts::kLastNamePrompt),
      std::string(texts::kNameConfirmPrompt),
      std::string(texts::kPasswordPrompt),
      std::string(texts::kPressEnter),
      std::string(texts::kBulletinScan),
      std::string(texts::kMailScanPrompt),
      std::string(texts::kMailScanning),
      std::string(texts::kMailAborts),
      texts::CommandPrompt(kTypicalCommandMinutesLeft),
      std::string(texts::kDatePrompt),
      std::string(texts::kDirectoryPrompt),
      texts::MorePrompt(kTypicalMoreMinutesLeft),
      std::string(texts::kDownloadNamePrompt),
      texts::Checking("JOHN"),
      std::string(texts::kProtocolPrompt),
      std::string(texts::kDownloadGoPrompt),
      std::string(texts::kSending),
      texts::TransferSuccessful("JOHN"),
      std::string(texts::kLogoffPrompt),
      texts::MinutesUsed(kTypicalMinutesUsed),
      texts::ThanksForCalling("JOHN"),
  };
  int number = 1;
  for (std::string_view language : texts::kLanguageNames) {
    all.push_back(std::to_string(number++) + " - " + std::string(language));
  }
  return all;
}

std::vector<std::string> PromptsHolding(std::string_view text) {
  std::vector<std::string> holding;
  for (const std::string& prompt : ModelTexts()) {
    if (In(text, prompt)) holding.push_back(prompt);
  }
  return holding;
}

namespace {

// Reads the board off the script, statement by statement: each send
// answers the prompt its last wait waited for, and what the script waits
// for after it tells what the board shows next. A wait tells a trait only
// where the board would show that prompt: a text of the sysop's own may
// hold the same words anywhere.
class Derivation {
 public:
  explicit Derivation(const Script& script) : acting_(Acting(script)) {}

  Traits Run() {
    for (size_t i = 0; i < acting_.size(); ++i) {
      if (acting_[i]->form == Form::kWait) {
        OnWait(i);
      } else if (acting_[i]->form == Form::kSend) {
        OnSend(i);
        ++sends_;
      }
    }
    return traits_;
  }

 private:
  const Statement* After(size_t i) const {
    return i + 1 < acting_.size() ? acting_[i + 1] : nullptr;
  }

  void OnWait(size_t i) {
    const Statement& st = *acting_[i];
    std::string_view text = st.Typed();
    // The language prompt comes first, before anything is typed.
    if (sends_ == 0 && In(text, texts::kLanguagePrompt) && !In(text, texts::kGraphicsPrompt)) {
      traits_.languages = kSeveralLanguages;
    }
    // The confirmation comes right after the names; only a text of its own,
    // not one every prompt holds, tells it.
    const bool afterNames = i > 0 && acting_[i - 1]->form == Form::kSend &&
                            (WaitIn(lastWait_, texts::kFirstNamePrompt) ||
                             WaitIn(lastWait_, texts::kLastNamePrompt));
    if (afterNames && In(text, texts::kNameConfirmPrompt) && PromptsHolding(text).size() == 1) {
      traits_.nameConfirm = true;
    }
    // More? stops a listing: between the N command and the next command prompt.
    if (listing_ && In(text, texts::MorePrompt(kTypicalMoreMinutesLeft))) {
      traits_.newFiles = kListingPastOnePage;
    }
    if (In(text, texts::CommandPrompt(kTypicalCommandMinutesLeft))) listing_ = false;
    lastWait_ = &st;
  }

  void OnSend(size_t i) {
    const std::vector<std::string> tokens = Tokens(acting_[i]->Typed());
    const std::string first = tokens.empty() ? "" : Upper(tokens[0]);
    if (!passwordSeen_ && WaitIn(lastWait_, texts::kPasswordPrompt)) {
      passwordSeen_ = true;
      traits_.logonPause = WaitIn(After(i), texts::kPressEnter);
      return;
    }
    if (!mailSeen_ && WaitIn(lastWait_, texts::kMailScanPrompt)) {
      mailSeen_ = true;
      if (first.empty() || first == "Y") traits_.mailPause = WaitIn(After(i), texts::kPressEnter);
      return;
    }
    if (WaitIn(lastWait_, texts::kFirstNamePrompt) || WaitIn(lastWait_, texts::kGraphicsPrompt) ||
        WaitIn(lastWait_, texts::kLanguagePrompt)) {
      return;
    }
    OnCommand(i, tokens, first);
  }

  void OnCommand(size_t i, const std::vector<std::string>& tokens, const std::string& first) {
    if (first == "N") listing_ = true;
    if (first == "N" && !listingSeen_) {
      listingSeen_ = true;
      traits_.dirFirst = tokens.size() < 2 || IsDirectory(tokens[1]) || !IsDate(tokens[1]);
    }
    if (first == "D" && !downloadSeen_) {
      downloadSeen_ = true;
      const Statement* next = After(i);
      if (next != nullptr && next->form == Form::kDownload) {
        traits_.downloadPrompt = WaitIn(After(i + 1), texts::kPressEnter) ? DownloadPrompt::kAfter
                                                                          : DownloadPrompt::kNone;
      } else if (WaitIn(next, texts::kDownloadGoPrompt)) {
        traits_.downloadPrompt = DownloadPrompt::kBefore;
      }
    }
    if (first == "G" && !goodbyeSeen_) {
      goodbyeSeen_ = true;
      traits_.logoffWarning = WaitIn(After(i), texts::kLogoffPrompt);
    }
  }

  const std::vector<const Statement*> acting_;
  Traits traits_;
  const Statement* lastWait_ = nullptr;
  bool passwordSeen_ = false;
  bool mailSeen_ = false;
  bool downloadSeen_ = false;
  bool goodbyeSeen_ = false;
  bool listingSeen_ = false;
  bool listing_ = false;  // after an N command, until the next command prompt
  int sends_ = 0;
};

}  // namespace

Traits DeriveTraits(const Script& script) {
  Traits traits = Derivation(script).Run();
  const bool dials = std::any_of(script.statements.begin(), script.statements.end(),
                                 [](const Statement& st) { return st.form == Form::kDial; });
  Board board(traits, dials ? Board::Call::kStartsAtDial : Board::Call::kAlreadyUp);
  board.ShowsSysopPromptsAnywhere();
  std::vector<run::Event> events;
  const run::PlayResult played = run::Play(script, board, events);
  // Once the call has gone wrong, an unmet wait tells nothing of the sysop.
  for (const Board::Facts::SysopWait& wait : board.facts().sysopWaits) {
    if (played.failure && wait.at >= played.failure->at) break;
    if (std::find(traits.sysopWaits.begin(), traits.sysopWaits.end(), wait.line) ==
        traits.sysopWaits.end()) {
      traits.sysopWaits.push_back(wait.line);
    }
  }
  return traits;
}

namespace {

const TraitEntry* Entry(std::string_view name) {
  for (const TraitEntry& entry : kTraitTable) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Sets one trait by its name; false for a value the trait does not take.
bool SetTrait(std::string_view name, std::string_view value, Traits& traits) {
  if (name == "languages" || name == "new-files") {
    std::optional<int> n = Number(value, name == "languages" ? kMostLanguages : kMostNewFiles);
    if (n) (name == "languages" ? traits.languages : traits.newFiles) = *n;
    return n.has_value();
  }
  if (name == "download-prompt") {
    for (DownloadPrompt prompt :
         {DownloadPrompt::kAfter, DownloadPrompt::kBefore, DownloadPrompt::kNone}) {
      if (value == DownloadPromptText(prompt)) traits.downloadPrompt = prompt;
    }
    return value == DownloadPromptText(traits.downloadPrompt);
  }
  std::optional<bool> yes = YesNo(value);
  if (!yes) return false;
  if (name == "logon-pause") traits.logonPause = *yes;
  if (name == "mail-pause") traits.mailPause = *yes;
  if (name == "logoff-warning") traits.logoffWarning = *yes;
  if (name == "dir-first") traits.dirFirst = *yes;
  if (name == "name-confirm") traits.nameConfirm = *yes;
  if (name == "display-words") traits.displayWords = *yes;
  return true;
}

}  // namespace

std::optional<std::string> ApplyTraits(std::string_view list, Traits& traits,
                                       std::vector<std::string>& fixed) {
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    size_t equals = item.find('=');
    std::string_view name = item.substr(0, equals);
    std::string_view value =
        equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
    const TraitEntry* entry = Entry(name);
    if (entry == nullptr) {
      std::string known;
      for (const TraitEntry& candidate : kTraitTable) {
        known += (known.empty() ? "" : ", ") + std::string(candidate.name);
      }
      return "unknown board trait \"" + std::string(name) + "\" (the traits: " + known + ")";
    }
    if (std::find(fixed.begin(), fixed.end(), name) != fixed.end()) {
      return "board trait " + std::string(name) + " is given twice";
    }
    if (!SetTrait(name, value, traits)) {
      return "board trait " + std::string(name) + " takes " + std::string(entry->values) +
             ", not \"" + std::string(value) + "\"";
    }
    fixed.emplace_back(name);
  }
  return std::nullopt;
}

namespace {

// The values --all-boards plays a trait with.
std::vector<std::string> VariedValues(const Traits& own, std::string_view name) {
  // A board of one language asks for none: the other kind is a board of several.
  if (name == "languages") {
    return {"0", std::to_string(own.languages >= 2 ? own.languages : kSeveralLanguages)};
  }
  if (name == "download-prompt") return {"after", "before", "none"};
  // One page of new files, and more than one, so that a listing without NS
  // stops at More?.
  if (name == "new-files") return {std::to_string(kOnePage), std::to_string(kPastOnePage)};
  return {"yes", "no"};
}

}  // namespace

std::vector<Traits> AllBoards(const Traits& own, const std::vector<std::string>& fixed) {
  std::vector<Traits> boards = {own};
  // One trait after the other, the first varying slowest.
  for (std::string_view name : kVariedTraits) {
    const bool isFixed = std::find(fixed.begin(), fixed.end(), name) != fixed.end();
    const std::vector<std::string> values =
        isFixed ? std::vector<std::string>{TraitValue(own, name)} : VariedValues(own, name);
    std::vector<Traits> more;
    for (const Traits& board : boards) {
      for (const std::string& value : values) {
        more.push_back(board);
        SetTrait(name, value, more.back());
      }
    }
    boards = std::move(more);
  }
  std::vector<Traits> all = {own};
  for (const Traits& board : boards) {
    if (!(board == own)) all.push_back(board);
  }
  return all;
}

std::string TraitValue(const Traits& traits, std::string_view name) {
  if (name == "languages") return std::to_string(traits.languages);
  if (name == "logon-pause") return YesNoText(traits.logonPause);
  if (name == "mail-pause") return YesNoText(traits.mailPause);
  if (name == "download-prompt") return std::string(DownloadPromptText(traits.downloadPrompt));
  if (name == "logoff-warning") return YesNoText(traits.logoffWarning);
  if (name == "dir-first") return YesNoText(traits.dirFirst);
  if (name == "new-files") return std::to_string(traits.newFiles);
  if (name == "name-confirm") return YesNoText(traits.nameConfirm);
  if (name == "display-words") return YesNoText(traits.displayWords);
  return "";
}

std::string Describe(const Traits& traits) {
  std::string text;
  for (const TraitEntry& entry : kTraitTable) {
    if (!text.empty()) text += ' ';
    text += std::string(entry.name) + "=" + TraitValue(traits, entry.name);
  }
  return text;
}

}  // namespace lw::board
