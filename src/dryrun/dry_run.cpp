#include "dryrun/dry_run.h"

#include <algorithm>

#include "dryrun/answers.h"
#include "board/board.h"
#include "board/board_texts.h"
#include "run/interpreter.h"
#include "run/tokens.h"

namespace lw::dryrun {

namespace texts = board::texts;

using run::Statement;
using run::Warning;
using run::Script;
using run::ReadResult;
using run::ReadScriptFile;
using run::PlayResult;
using run::Play;
using run::Upper;
using run::Tokens;
using run::Micros;
using run::Event;
using run::Failure;
using run::Verdict;
using run::CallTime;
using run::Quote;
using run::Joined;
using board::Traits;
using board::DeriveTraits;
using board::ApplyTraits;
using board::AllBoards;
using board::PromptsHolding;
using board::Board;

namespace {

using lines::Form;

// The model reads a name or a password into its one input field; a file
// name the board holds is a DOS name, eight characters, a dot and three.
constexpr size_t kDosFileName = 12;

// The wait texts the questionnaire writes into every script: the caller
// cannot change them, so their matches elsewhere are summed up in one note.
constexpr std::string_view kQuestionnaireWaits[] = {"o?",    "hange", "ame",    "ord",
                                                    "tinue", "es?",   "ommand?"};

bool FixedWait(std::string_view text) {
  return std::find(std::begin(kQuestionnaireWaits), std::end(kQuestionnaireWaits), text) !=
         std::end(kQuestionnaireWaits);
}

bool In(std::string_view text, std::string_view prompt) {
  return prompt.find(text) != std::string_view::npos;
}

// What a send of each role types, as the warnings name it, and the board's
// field for it.
struct Field {
  std::string_view what;
  size_t length;
};
Field FieldOf(Role role) {
  switch (role) {
    case Role::kName:
      return {"name", Board::kInputField};
    case Role::kPassword:
      return {"password", Board::kInputField};
    case Role::kCommand:
      return {"file name", kDosFileName};
    case Role::kOther:
      break;
  }
  return {"text", 0};
}

std::string Mask(std::string_view text) {
  std::string masked(text);
  for (char& c : masked) {
    if (c != ' ' && c != '|') c = '*';
  }
  return masked;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void WarnInnerQuote(const Statement& st, Role role, std::vector<Warning>& warnings) {
  if (!st.HasInnerQuote()) return;
  warnings.push_back({st.line, role == Role::kPassword
                                   ? "a double quote inside the password ends the text early"
                                   : "a double quote inside the text ends it early: only " +
                                         Quote(st.Typed()) + " counts"});
}

// A bar in a dialling entry or a file name is no Enter but a wrong name.
void WarnBarInName(const Statement& st, std::vector<Warning>& warnings) {
  if (st.form == Form::kDial && In("|", st.text)) {
    warnings.push_back({st.line, "a \"|\" inside the dialling entry"});
  }
  if (st.form == Form::kDownload && In("|", st.text)) {
    warnings.push_back({st.line, "a \"|\" inside the file name"});
  }
}

// A name, password or download command: a bar inside it, or a text longer
// than the board's field.
void WarnTypedAnswer(const Statement& st, Role role, std::vector<Warning>& warnings) {
  const std::string_view typed = BeforeEnter(st.Typed());
  const Field field = FieldOf(role);
  if (In("|", typed)) {
    warnings.push_back({st.line, "a \"|\" inside the " + std::string(field.what) +
                                     " sends Enter in the middle of it"});
  }
  // A command's field is each file name's, not the whole line's.
  if (role == Role::kCommand) {
    std::vector<std::string> tokens = Tokens(typed);
    for (size_t t = 1; t < tokens.size(); ++t) {
      if (tokens[t].size() > field.length) {
        warnings.push_back({st.line, "the file name " + tokens[t] + " is longer than the " +
                                         std::to_string(field.length) +
                                         " characters of a DOS file name (8.3)"});
      }
    }
  } else if (typed.size() > field.length) {
    warnings.push_back(
        {st.line, "the " + std::string(field.what) + " is " + std::to_string(typed.size()) +
                      " characters; the board's field takes " + std::to_string(field.length)});
  }
}

// Each wait text once, with the lines that wait for it, in order of first use.
struct WaitUse {
  std::string text;
  std::vector<int> lines;
};
std::vector<WaitUse> WaitUses(const Script& script) {
  std::vector<WaitUse> uses;
  for (const Statement& st : script.statements) {
    if (st.form != Form::kWait || st.Typed().empty()) continue;
    std::string text(st.Typed());
    auto known = std::find_if(uses.begin(), uses.end(),
                              [&](const WaitUse& use) { return use.text == text; });
    if (known == uses.end()) {
      uses.push_back({text, {st.line}});
    } else {
      known->lines.push_back(st.line);
    }
  }
  return uses;
}

// Where a wait text matches besides the prompt it is meant for; empty when
// nowhere.
std::string ElsewhereMatches(const std::string& text) {
  // The prompt a wait is meant for is one of those that hold its text, so
  // prompts count only when there are several of them.
  std::vector<std::string> prompts;
  for (const std::string& prompt : PromptsHolding(text)) prompts.push_back(Quote(Trimmed(prompt)));
  if (prompts.size() < 2) prompts.clear();
  std::vector<std::string> words;
  for (std::string_view word : texts::kCommonWords) {
    if (In(text, word)) words.push_back(Quote(word));
  }
  if (prompts.empty() && words.empty()) return "";
  const std::string shown = "words that boards show elsewhere: " + Joined(words);
  if (prompts.empty()) return " also matches " + shown;
  std::string where = " matches inside more than one of the board's prompts: " + Joined(prompts);
  if (!words.empty()) where += "; and " + shown;
  return where;
}

void WarnWaitTexts(const Script& script, std::vector<Warning>& warnings) {
  for (const WaitUse& use : WaitUses(script)) {
    // A wait compares the text as the screen shows it, without escape
    // sequences.
    if (In("\x1b", use.text)) {
      warnings.push_back({use.lines.front(), "the wait text " + Quote(use.text) +
                                                 " holds an ESC, which no screen shows: it "
                                                 "never matches"});
      continue;
    }
    const std::string where = ElsewhereMatches(use.text);
    if (where.empty() || FixedWait(use.text)) continue;
    std::string also;
    for (size_t i = 1; i < use.lines.size(); ++i) {
      also += (also.empty() ? " (also line " : ", ") + std::to_string(use.lines[i]);
    }
    if (!also.empty()) also += ")";
    warnings.push_back({use.lines.front(), "the wait text " + Quote(use.text) + also + where});
  }
}

}  // namespace

std::string FixedWaitsNote(const Script& script) {
  std::vector<std::string> fixed;
  for (const WaitUse& use : WaitUses(script)) {
    if (FixedWait(use.text) && !ElsewhereMatches(use.text).empty()) {
      fixed.push_back(Quote(use.text));
    }
  }
  if (fixed.empty()) return "";
  const bool several = fixed.size() > 1;
  std::string listed = fixed.back();
  if (several) {
    fixed.pop_back();
    listed = Joined(fixed) + " and " + listed;
  }
  return std::string("the questionnaire's fixed wait") + (several ? "s " : " ") + listed +
         (several ? " also match" : " also matches") +
         " elsewhere; --all-boards shows where that matters";
}

std::vector<Warning> ScriptWarnings(const Script& script) {
  std::vector<Warning> warnings = script.warnings;
  const std::vector<Role> roles = SendRoles(script);
  for (size_t i = 0; i < script.statements.size(); ++i) {
    const Statement& st = script.statements[i];
    WarnInnerQuote(st, roles[i], warnings);
    WarnBarInName(st, warnings);
    if (st.form == Form::kSend && roles[i] != Role::kOther) WarnTypedAnswer(st, roles[i], warnings);
  }
  WarnWaitTexts(script, warnings);
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const Warning& a, const Warning& b) { return a.line < b.line; });
  return warnings;
}

namespace {

// The lines whose sends answer the password prompt.
std::vector<int> SecretLines(const Script& script, const std::vector<Role>& roles) {
  std::vector<int> lines;
  for (size_t i = 0; i < roles.size(); ++i) {
    if (roles[i] == Role::kPassword) lines.push_back(script.statements[i].line);
  }
  return lines;
}

// Whether the echo at `at` is that of a line a password line typed a part of.
bool SecretEcho(Micros at, const Board::Facts& facts, const std::vector<int>& secretLines) {
  return std::any_of(facts.taken.begin(), facts.taken.end(), [&](const Board::Taken& taken) {
    return taken.echoedAt == at && TypedBySecret(taken, secretLines);
  });
}

// The password stays hidden: in the sends that answer the password prompt
// and the echoes of what they typed, and wherever the password the board
// took was typed.
void MaskPasswords(std::vector<Event>& events, const std::vector<int>& secretLines,
                   const Board::Facts& facts) {
  const std::string& password = facts.password;
  for (Event& event : events) {
    if (event.kind != Event::kSend && event.kind != Event::kEcho) continue;
    const bool secretEcho = event.kind == Event::kEcho && SecretEcho(event.at, facts, secretLines);
    if (secretEcho ||
        std::find(secretLines.begin(), secretLines.end(), event.line) != secretLines.end()) {
      event.masked = Mask(event.text);
    } else if (!password.empty() && In(password, event.text)) {
      std::string masked = event.text;
      for (size_t at = masked.find(password); at != std::string::npos;
           at = masked.find(password, at + password.size())) {
        masked.replace(at, password.size(), std::string(password.size(), '*'));
      }
      event.masked = masked;
    }
  }
}

// A misaligned name or password is where the call went wrong, even when
// the script ran on: what failed after it follows from it.
void PutFirst(Failure misaligned, Verdict& verdict) {
  if (verdict.failure) {
    const Failure& later = *verdict.failure;
    const bool more = later.laterTimeouts > 0 || !later.end.empty();
    const std::string then = "; then " + (more ? "at " + CallTime(later.at) + " " : "") + "line " +
                             std::to_string(later.line) + " ";
    misaligned.masked = (misaligned.masked.empty() ? misaligned.why : misaligned.masked) + then +
                        (later.masked.empty() ? later.why : later.masked);
    misaligned.why += then + later.why;
    misaligned.asking = later.asking;
    misaligned.jumpedTo = later.jumpedTo;
    misaligned.laterTimeouts = later.laterTimeouts;
    misaligned.lastTimeoutLine = later.lastTimeoutLine;
    misaligned.lastTimeoutAt = later.lastTimeoutAt;
    misaligned.lastTimeoutWhy = later.lastTimeoutWhy;
    misaligned.end = later.end;
  }
  verdict.failure = std::move(misaligned);
  verdict.passed = false;
}

void Achievements(const Board& board, const PlayResult& play, const std::vector<int>& secretLines,
                  Verdict& verdict) {
  const Board::Facts& facts = board.facts();
  if (facts.loggedOn) {
    // A name the board took off the password line is the password's.
    std::string name;
    for (const Board::Taken& taken : facts.taken) {
      if (taken.field != "first name" && taken.field != "last name") continue;
      const bool secret = TypedBySecret(taken, secretLines);
      name += " " + (secret ? std::string(taken.answer.size(), '*') : Upper(taken.answer));
    }
    verdict.achieved.push_back("logged on as" + name);
  }
  if (facts.mailScanned) verdict.achieved.push_back("mail scanned");
  if (!facts.listed.empty()) verdict.achieved.push_back("new files listed");
  for (const std::string& received : play.received) verdict.achieved.push_back(received);
  verdict.missed = play.missed;
  if (facts.loggedOff) {
    verdict.achieved.push_back("left the board");
  } else if (facts.callerHungUp && !facts.askingAtHangUp.empty()) {
    // The remark says it, with what the board was asking then.
    verdict.remark = "hung up while the board was asking " + Quote(facts.askingAtHangUp) +
                     "; the board logs the caller off when the line drops";
  } else if (facts.callerHungUp) {
    verdict.achieved.push_back("hung up");
  } else if (facts.boardHungUp) {
    verdict.achieved.push_back("the board hung up");
  } else if (board.Carrier()) {
    verdict.achieved.push_back("still on line when the script ended");
  }
}

}  // namespace

Report DryRunScript(const Script& script, const Traits& traits) {
  Report report;
  report.file = script.name;
  report.traits = traits;
  const bool dials = std::any_of(script.statements.begin(), script.statements.end(),
                                 [](const Statement& st) { return st.form == Form::kDial; });
  Board board(traits, dials ? Board::Call::kStartsAtDial : Board::Call::kAlreadyUp);
  PlayResult play = Play(script, board, report.events);
  const Board::Facts& facts = board.facts();

  const std::vector<Role> roles = SendRoles(script);
  const std::vector<int> secretLines = SecretLines(script, roles);
  MaskPasswords(report.events, secretLines, facts);
  NameAnswers(report.events, facts, secretLines);

  Verdict& verdict = report.verdict;
  verdict.length = play.length;
  verdict.failure = play.failure;
  verdict.passed = !play.failure.has_value();
  if (std::optional<Failure> misaligned = Misalignment(script, roles, facts)) {
    PutFirst(std::move(*misaligned), verdict);
  }
  Achievements(board, play, secretLines, verdict);
  return report;
}

int RunDryRun(const DryRunOptions& options, std::ostream& out, std::ostream& err) {
  ReadResult read = ReadScriptFile(options.file);
  if (!read.script) {
    err << "logwright: " << read.error << '\n';
    return kNotPlayed;
  }
  const Script& script = *read.script;
  Traits traits = DeriveTraits(script);
  std::vector<std::string> fixed;
  for (const std::string& list : options.boards) {
    // An empty --board is a slip, a variable that was not set, not a board.
    if (list.empty()) {
      err << "logwright: --board needs TRAIT=VALUE,... (it was given an empty text)\n";
      return kNotPlayed;
    }
    if (std::optional<std::string> error = ApplyTraits(list, traits, fixed)) {
      err << "logwright: " << *error << '\n';
      return kNotPlayed;
    }
  }
  if (!options.quiet) {
    PrintWarnings(err, script.name, ScriptWarnings(script), FixedWaitsNote(script));
  }
  if (options.allBoards) {
    std::vector<Report> runs;
    for (const Traits& board : AllBoards(traits, fixed)) {
      runs.push_back(DryRunScript(script, board));
    }
    PrintBoardTable(out, script.name, runs);
    bool all =
        std::all_of(runs.begin(), runs.end(), [](const Report& run) { return run.verdict.passed; });
    return all ? kEndsNormally : kScriptFails;
  }
  Report report = DryRunScript(script, traits);
  PrintReport(out, report, run::PasswordShown(options.showPassword));
  return report.verdict.passed ? kEndsNormally : kScriptFails;
}

}  // namespace lw::dryrun
