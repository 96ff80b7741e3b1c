#include "dryrun/answers.h"

#include <algorithm>

#include "board/board_texts.h"
#include "run/tokens.h"

namespace lw::dryrun {

namespace texts = board::texts;

using run::Statement;
using run::Script;
using run::Upper;
using run::Split;
using run::Tokens;
using run::Event;
using run::Failure;
using run::Quote;
using board::Board;

namespace {

using lines::Form;

bool In(std::string_view text, std::string_view prompt) {
  return prompt.find(text) != std::string_view::npos;
}

// The answers a line means, split as the board splits them but at a bar,
// which the script means as part of the text.
std::vector<std::string> Words(std::string_view text) {
  return Split(text, " ;\t");
}

// The first send of a role: the line the script means that answer to come from.
const Statement* FirstOf(const Script& script, const std::vector<Role>& roles, Role role) {
  for (size_t i = 0; i < roles.size(); ++i) {
    if (roles[i] == role) return &script.statements[i];
  }
  return nullptr;
}

// The answer the board kept for a field: the last it took, since an empty
// one is asked for again and N at the name confirmation asks anew.
const Board::Taken* TakenAs(const Board::Facts& facts, std::string_view field) {
  for (auto taken = facts.taken.rbegin(); taken != facts.taken.rend(); ++taken) {
    if (taken->field == field && !taken->answer.empty()) return &*taken;
  }
  return nullptr;
}

// How the failure quotes what the board took: a value from a password line,
// or the password itself, as asterisks where it is hidden.
struct Quoted {
  std::string shown;
  std::string masked;
};
Quoted QuoteTaken(const Board::Taken& taken, const std::vector<int>& secretLines) {
  const bool secret = taken.field == "password" || TypedBySecret(taken, secretLines);
  const std::string shown = Quote(taken.answer);
  return {shown, secret ? Quote(std::string(taken.answer.size(), '*')) : shown};
}

// "the board took "JO" as the first name, "HN" as the last name and "***"
// as the password", both ways.
Quoted WhatTheBoardTook(const Board::Facts& facts, const std::vector<int>& secretLines) {
  std::vector<std::string> shown;
  std::vector<std::string> masked;
  for (std::string_view field : {"first name", "last name", "password"}) {
    const Board::Taken* taken = TakenAs(facts, field);
    if (taken == nullptr) continue;
    Quoted quoted = QuoteTaken(*taken, secretLines);
    shown.push_back(quoted.shown + " as the " + std::string(field));
    masked.push_back(quoted.masked + " as the " + std::string(field));
  }
  auto listed = [](const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
      text += i == 0 ? "" : i + 1 == items.size() ? " and " : ", ";
      text += items[i];
    }
    return "the board took " + text;
  };
  return {listed(shown), listed(masked)};
}

// What became of the rest of a line that a bar cut: the answers it gave
// after the one it was meant for, also one that a later line's Enter ended.
Quoted RestOfLine(const Board::Facts& facts, const Board::Taken& cut,
                  const std::vector<int>& secretLines) {
  Quoted rest;
  bool after = false;
  for (const Board::Taken& taken : facts.taken) {
    if (&taken == &cut) {
      after = true;
      continue;
    }
    const bool cutLine =
        taken.line == cut.line ||
        std::find(taken.typedBy.begin(), taken.typedBy.end(), cut.line) != taken.typedBy.end();
    if (!after || !cutLine) continue;
    Quoted quoted = QuoteTaken(taken, secretLines);
    if (cut.field == "password") quoted.masked = Quote(std::string(taken.answer.size(), '*'));
    const std::string as = taken.answer.empty() ? "Enter" : "";
    const std::string what = " answered " + Quote(taken.prompt);
    rest.shown += "; " + (as.empty() ? quoted.shown : as) + what;
    rest.masked += "; " + (as.empty() ? quoted.masked : as) + what;
  }
  return rest;
}

}  // namespace

bool TypedBySecret(const Board::Taken& taken, const std::vector<int>& secretLines) {
  auto secret = [&](int line) {
    return std::find(secretLines.begin(), secretLines.end(), line) != secretLines.end();
  };
  return secret(taken.line) || std::any_of(taken.typedBy.begin(), taken.typedBy.end(), secret);
}

std::vector<Role> SendRoles(const Script& script) {
  std::vector<Role> roles(script.statements.size(), Role::kOther);
  std::string_view lastWait;
  bool waited = false;
  // The name and the password are typed in the log-on, which ends at the
  // command prompt: a pair of the caller's own after it that waits for
  // "ame" or "ord" answers a prompt of the sysop's.
  bool loggedOn = false;
  const std::string commandPrompt = texts::CommandPrompt(0);
  for (size_t i = 0; i < script.statements.size(); ++i) {
    const Statement& st = script.statements[i];
    if (st.form == Form::kWait) {
      lastWait = st.Typed();
      waited = true;
      loggedOn = loggedOn || (!lastWait.empty() && In(lastWait, commandPrompt));
    }
    if (st.form != Form::kSend) continue;
    if (waited && !loggedOn && In(lastWait, texts::kFirstNamePrompt)) {
      roles[i] = Role::kName;
    } else if (waited && !loggedOn && In(lastWait, texts::kPasswordPrompt)) {
      roles[i] = Role::kPassword;
    } else {
      std::vector<std::string> tokens = Tokens(st.Typed());
      if (!tokens.empty() && Upper(tokens[0]) == "D") roles[i] = Role::kCommand;
    }
  }
  return roles;
}

std::string_view BeforeEnter(std::string_view text) {
  if (!text.empty() && text.back() == '|') text.remove_suffix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

namespace {

// A command typed after a wait for the command prompt that another prompt
// took instead: the board did something else with it.
std::optional<Failure> MisplacedCommand(const Script& script, const Board::Facts& facts) {
  const std::string commandPrompt = texts::CommandPrompt(0);
  const std::string_view asked = "Main Board Command?";
  std::string_view lastWait;
  for (const Statement& st : script.statements) {
    if (st.form == Form::kWait) lastWait = st.Typed();
    if (st.form != Form::kSend || lastWait.empty() || !In(lastWait, commandPrompt)) continue;
    if (Tokens(st.Typed()).empty()) continue;
    auto first = std::find_if(facts.taken.begin(), facts.taken.end(),
                              [&](const Board::Taken& taken) { return taken.line == st.line; });
    // The sysop's own prompt is one the script waited for, and answered.
    if (first == facts.taken.end() || first->sysops || In(asked, first->prompt)) continue;
    Failure failure;
    failure.line = st.line;
    failure.at = first->at;
    failure.why = "line " + std::to_string(st.line) + "'s " + Quote(first->answer) + " answered " +
                  Quote(first->prompt) + ", not the command prompt";
    return failure;
  }
  return std::nullopt;
}

}  // namespace

namespace {

// The name and password lines, what the board took, and where they differ.
struct Logon {
  const Statement* nameLine = nullptr;
  const Statement* passwordLine = nullptr;
  std::vector<std::string> name;  // the name line's words
  std::string password;           // all the password line types before its Enter
  const Board::Taken* takenPassword = nullptr;
  bool nameWrong = false;
  bool passwordWrong = false;
};

Logon Compare(const Script& script, const std::vector<Role>& roles, const Board::Facts& facts) {
  Logon logon;
  logon.nameLine = FirstOf(script, roles, Role::kName);
  logon.passwordLine = FirstOf(script, roles, Role::kPassword);
  const Board::Taken* first = TakenAs(facts, "first name");
  const Board::Taken* last = TakenAs(facts, "last name");
  logon.takenPassword = TakenAs(facts, "password");
  if (const Statement* line = logon.nameLine) {
    // The first word is meant as the first name, the second as the last;
    // more words are stacked as the answer to whatever the board asks next,
    // the password unless it asks something between.
    const std::vector<std::string>& name = logon.name = Words(BeforeEnter(line->Typed()));
    logon.nameWrong = (first != nullptr &&
                       (first->line != line->line || name.empty() || first->answer != name[0])) ||
                      (last != nullptr &&
                       (last->line != line->line || name.size() < 2 || last->answer != name[1])) ||
                      (logon.takenPassword != nullptr && logon.takenPassword->line == line->line);
  }
  if (logon.passwordLine != nullptr && logon.takenPassword != nullptr) {
    std::string_view typed = BeforeEnter(logon.passwordLine->Typed());
    while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
    logon.password = std::string(typed);
    logon.passwordWrong = logon.takenPassword->line != logon.passwordLine->line ||
                          logon.takenPassword->answer != logon.password;
  }
  return logon;
}

std::string LineText(const Statement& st) {
  return "line " + std::to_string(st.line);
}

}  // namespace

std::optional<Failure> Misalignment(const Script& script, const std::vector<Role>& roles,
                                    const Board::Facts& facts) {
  const Logon logon = Compare(script, roles, facts);
  if (!logon.nameWrong && !logon.passwordWrong) return MisplacedCommand(script, facts);
  std::vector<int> secretLines;
  for (size_t i = 0; i < roles.size(); ++i) {
    if (roles[i] == Role::kPassword) secretLines.push_back(script.statements[i].line);
  }
  Failure failure;
  // When the board took the first answer that went astray.
  for (const Board::Taken& taken : facts.taken) {
    if (!taken.field.empty()) {
      failure.at = taken.at;
      break;
    }
  }
  std::string cause;
  if (logon.nameWrong && In("|", BeforeEnter(logon.nameLine->Typed()))) {
    failure.line = logon.nameLine->line;
    cause = LineText(*logon.nameLine) + "'s \"|\" ends the name early: ";
  } else if (logon.nameWrong && logon.name.size() > 2) {
    failure.line = logon.nameLine->line;
    cause = LineText(*logon.nameLine) + " types more than a first and a last name: ";
  } else if (const size_t cut = logon.password.find_first_of("| ;\t");
             logon.passwordWrong && cut != std::string::npos) {
    // What the rest of the password line answered tells as much as the cut.
    const char c = logon.password[cut];
    const std::string what = c == ' ' ? "blank" : c == '\t' ? "tab" : Quote(std::string(1, c));
    failure.line = logon.passwordLine->line;
    cause =
        LineText(*logon.passwordLine) + "'s " + what + " ends the password early: the board took ";
    const Quoted rest = RestOfLine(facts, *logon.takenPassword, secretLines);
    const Quoted mine = QuoteTaken(*logon.takenPassword, secretLines);
    failure.why = cause + mine.shown + " as the password" + rest.shown;
    failure.masked = cause + mine.masked + " as the password" + rest.masked;
    return failure;
  } else {
    // Not a bar: an answer came from another line than the one meant for it.
    const Statement* meant = logon.nameWrong ? logon.nameLine : logon.passwordLine;
    failure.line = meant->line;
    cause = "the board did not take " + LineText(*meant) + "'s " +
            (logon.nameWrong ? "name" : "password") + " as it is typed: ";
  }
  const Quoted took = WhatTheBoardTook(facts, secretLines);
  failure.why = cause + took.shown;
  failure.masked = cause + took.masked;
  return failure;
}

void NameAnswers(std::vector<Event>& events, const Board::Facts& facts,
                 const std::vector<int>& secretLines) {
  std::vector<const Board::Taken*> used;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind != Event::kMatched) continue;
    const std::string waitText = events[i].text.substr(1, events[i].text.size() - 2);
    // The prompt is the board's latest text before the match, unless the
    // wait matched on the echo of what the script typed.
    size_t b = i;
    while (b > 0 && events[b - 1].kind != Event::kBoard &&
           !(events[b - 1].kind == Event::kEcho && events[b - 1].matchedOn)) {
      --b;
    }
    if (b == 0 || events[b - 1].kind != Event::kBoard) continue;
    const Event& prompt = events[b - 1];
    if (!In(waitText, prompt.text)) continue;
    auto answered = std::find_if(facts.taken.begin(), facts.taken.end(),
                                 [&](const auto& taken) { return taken.shownAt == prompt.at; });
    if (answered == facts.taken.end() ||
        std::find(used.begin(), used.end(), &*answered) != used.end()) {
      continue;
    }
    used.push_back(&*answered);
    const Quoted quoted = QuoteTaken(*answered, secretLines);
    const std::string by = ", answered by line " + std::to_string(answered->line) + "'s ";
    const std::string what = events[i].text + by;
    if (answered->answer.empty()) {
      events[i].text = what + "Enter";
      continue;
    }
    if (quoted.masked != quoted.shown) events[i].masked = what + quoted.masked;
    events[i].text = what + quoted.shown;
  }
}

}  // namespace lw::dryrun
