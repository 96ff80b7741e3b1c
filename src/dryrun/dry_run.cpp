#include "dryrun/dry_run.h"

#include <algorithm>
#include <set>

#include "dryrun/board.h"
#include "dryrun/board_texts.h"
#include "dryrun/interpreter.h"
#include "dryrun/tokens.h"

namespace lw::dryrun {

namespace {

using lines::Form;

// The board's fields, as long as boards of the family make them.
constexpr size_t kNameField = 25;
constexpr size_t kPasswordField = 12;
constexpr size_t kFileNameField = 12;  // 8.3

bool In(std::string_view text, std::string_view prompt) {
  return prompt.find(text) != std::string_view::npos;
}

// The role of each send: what the last wait before it waited for.
enum class Role { kOther, kName, kPassword, kCommand };

std::vector<Role> SendRoles(const Script& script) {
  std::vector<Role> roles(script.statements.size(), Role::kOther);
  std::string_view lastWait;
  bool waited = false;
  for (size_t i = 0; i < script.statements.size(); ++i) {
    const Statement& st = script.statements[i];
    if (st.form == Form::kWait) {
      lastWait = st.Typed();
      waited = true;
    }
    if (st.form != Form::kSend) continue;
    if (waited && In(lastWait, texts::kFirstNamePrompt)) {
      roles[i] = Role::kName;
    } else if (waited && In(lastWait, texts::kPasswordPrompt)) {
      roles[i] = Role::kPassword;
    } else {
      std::vector<std::string> tokens = Tokens(st.Typed());
      if (!tokens.empty() && Upper(tokens[0]) == "D") roles[i] = Role::kCommand;
    }
  }
  return roles;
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
      return {"name", kNameField};
    case Role::kPassword:
      return {"password", kPasswordField};
    case Role::kCommand:
      return {"file name", kFileNameField};
    case Role::kOther:
      break;
  }
  return {"text", 0};
}

// A send's text before its closing Enter.
std::string_view BeforeEnter(std::string_view text) {
  if (!text.empty() && text.back() == '|') text.remove_suffix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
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
                                         " characters the board's field takes"});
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
  if (prompts.empty()) return " also matches inside " + Joined(words);
  std::string where = " matches inside more than one of the board's prompts: " + Joined(prompts);
  if (!words.empty()) where += "; and inside " + Joined(words);
  return where;
}

void WarnWaitTexts(const Script& script, std::vector<Warning>& warnings) {
  for (const WaitUse& use : WaitUses(script)) {
    const std::string where = ElsewhereMatches(use.text);
    if (where.empty()) continue;
    std::string also;
    for (size_t i = 1; i < use.lines.size(); ++i) {
      also += (also.empty() ? " (also line " : ", ") + std::to_string(use.lines[i]);
    }
    if (!also.empty()) also += ")";
    warnings.push_back({use.lines.front(), "the wait text " + Quote(use.text) + also + where});
  }
}

}  // namespace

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

Report DryRunScript(const Script& script, const Traits& traits) {
  Report report;
  report.file = script.name;
  report.traits = traits;
  const bool dials = std::any_of(script.statements.begin(), script.statements.end(),
                                 [](const Statement& st) { return st.form == Form::kDial; });
  Board board(traits, dials ? Board::Call::kStartsAtDial : Board::Call::kAlreadyUp);
  PlayResult play = Play(script, board, report.events);
  const Board::Facts& facts = board.facts();

  // The password stays hidden: in the sends that answer the password
  // prompt, and wherever the password the board took was typed.
  const std::vector<Role> roles = SendRoles(script);
  std::set<int> secretLines;
  for (size_t i = 0; i < roles.size(); ++i) {
    if (roles[i] == Role::kPassword) secretLines.insert(script.statements[i].line);
  }
  for (Event& event : report.events) {
    if (event.kind != Event::kSend && event.kind != Event::kEcho) continue;
    if (secretLines.count(event.line) != 0) {
      event.masked = Mask(event.text);
    } else if (!facts.password.empty() && In(facts.password, event.text)) {
      std::string masked = event.text;
      for (size_t at = masked.find(facts.password); at != std::string::npos;
           at = masked.find(facts.password, at + facts.password.size())) {
        masked.replace(at, facts.password.size(), std::string(facts.password.size(), '*'));
      }
      event.masked = masked;
    }
  }

  Verdict& verdict = report.verdict;
  verdict.length = play.length;
  verdict.failure = play.failure;
  verdict.passed = !play.failure.has_value();
  if (facts.loggedOn)
    verdict.achieved.push_back("logged on as " + facts.firstName + " " + facts.lastName);
  if (facts.mailScanned) verdict.achieved.push_back("mail scanned");
  if (!facts.listed.empty()) verdict.achieved.push_back("new files listed");
  for (const std::string& received : play.received) verdict.achieved.push_back(received);
  verdict.missed = play.missed;
  if (facts.loggedOff) {
    verdict.achieved.push_back("left the board");
  } else if (facts.callerHungUp) {
    verdict.achieved.push_back("hung up");
    if (!facts.askingAtHangUp.empty()) {
      verdict.remark = "hung up while the board was asking " + Quote(facts.askingAtHangUp) +
                       "; the board logs the caller off when the line drops";
    }
  } else if (facts.boardHungUp) {
    verdict.achieved.push_back("the board hung up");
  } else if (board.Carrier()) {
    verdict.achieved.push_back("still on line when the script ended");
  }
  return report;
}

int RunDryRun(const DryRunOptions& options, std::ostream& out, std::ostream& err) {
  ReadResult read = ReadScriptFile(options.file);
  if (!read.script) {
    err << "logwright: " << read.error << '\n';
    return 2;
  }
  const Script& script = *read.script;
  Traits traits = DeriveTraits(script);
  std::vector<std::string> fixed;
  for (const std::string& list : options.boards) {
    if (std::optional<std::string> error = ApplyTraits(list, traits, fixed)) {
      err << "logwright: " << *error << '\n';
      return 2;
    }
  }
  const std::vector<Warning> warnings = ScriptWarnings(script);
  if (options.allBoards) {
    std::vector<Report> runs;
    for (const Traits& board : AllBoards(traits, fixed)) {
      runs.push_back(DryRunScript(script, board));
    }
    PrintBoardTable(out, script.name, warnings, runs);
    bool all =
        std::all_of(runs.begin(), runs.end(), [](const Report& run) { return run.verdict.passed; });
    return all ? 0 : 1;
  }
  Report report = DryRunScript(script, traits);
  report.warnings = warnings;
  PrintReport(out, report, options.showPassword);
  return report.verdict.passed ? 0 : 1;
}

}  // namespace lw::dryrun
