#include "call/live_call.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <map>

#include "board/board_texts.h"
#include "dryrun/dry_run.h"
#include "platform/os/download_store.h"
#include "run/tokens.h"

namespace lw::call {

namespace {

using run::Event;
using lines::Form;

bool Within(std::string_view wait, std::string_view prompt) {
  return !wait.empty() && prompt.find(wait) != std::string_view::npos;
}

// A send's text before its closing Enter.
std::string BeforeEnter(std::string_view text) {
  if (!text.empty() && text.back() == '|') text.remove_suffix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::string Masked(std::string_view text) {
  std::string masked(text);
  for (char& c : masked) {
    if (c != ' ' && c != '|') c = '*';
  }
  return masked;
}

void Hide(std::string& text, const std::string& password) {
  if (password.empty()) return;
  for (size_t at = text.find(password); at != std::string::npos;
       at = text.find(password, at + password.size())) {
    text.replace(at, password.size(), std::string(password.size(), '*'));
  }
}

// What the caller asked of the board, read from the prompt each send
// answered; a request counts as done when a later wait matched, that is when
// the board went on to the next prompt.
struct Requests {
  std::string name;
  std::string password;
  bool loggedOn = false;
  bool mailScanned = false;
  bool listed = false;
  bool leaving = false;
};

Requests ReadRequests(const run::Script& script, std::vector<Event>& events) {
  std::map<int, const run::Statement*> byLine;
  for (const run::Statement& st : script.statements) byLine[st.line] = &st;
  Requests done;
  std::string_view matched;
  bool passwordSent = false, mailAsked = false, listAsked = false;
  for (Event& event : events) {
    const auto found = byLine.find(event.line);
    const run::Statement* st = found == byLine.end() ? nullptr : found->second;
    if (event.kind == Event::kMatched && st != nullptr) {
      done.loggedOn = done.loggedOn || passwordSent;
      done.mailScanned = done.mailScanned || mailAsked;
      done.listed = done.listed || listAsked;
      matched = st->Typed();
      continue;
    }
    if (event.kind != Event::kSend || st == nullptr || st->form != Form::kSend) continue;
    const std::vector<std::string> tokens = run::Tokens(st->Typed());
    const std::string first = tokens.empty() ? "" : run::Upper(tokens.front());
    if (Within(matched, board::texts::kFirstNamePrompt)) {
      done.name = run::Upper(BeforeEnter(st->Typed()));
    } else if (Within(matched, board::texts::kPasswordPrompt)) {
      passwordSent = true;
      done.password = BeforeEnter(st->Typed());
      event.masked = Masked(event.text);
    } else if (Within(matched, board::texts::kMailScanPrompt)) {
      mailAsked = first.empty() || first == "Y";
    } else if (Within(matched, board::texts::CommandPrompt(0))) {
      listAsked = listAsked || first == "N";
    }
    // A goodbye is often typed after a Press-Enter, ahead of the command
    // prompt it answers.
    if (passwordSent && !Within(matched, board::texts::kPasswordPrompt)) {
      done.leaving = done.leaving || first == "G" || first == "BYE";
    }
  }
  return done;
}

}  // namespace

dryrun::Report LiveReport(const run::Script& script, const Address& address,
                          const run::PlayResult& play, std::vector<Event> events,
                          const LiveLine::Facts& facts) {
  dryrun::Report report;
  report.file = script.name;
  report.heading = {
      "Call of " + script.name + " to telnet " + address.Shown(),
      "reading: a wait matches what arrived since the previous match, letters as they are; a "
      "time-out jumps; \"|\" is Enter"};
  const Requests done = ReadRequests(script, events);
  // The password stays hidden wherever the board showed it back too.
  for (Event& event : events) {
    if (event.kind == Event::kSend && event.masked.empty() && !done.password.empty() &&
        event.text.find(done.password) != std::string::npos) {
      event.masked = event.text;
      Hide(event.masked, done.password);
    }
    if (event.kind == Event::kBoard || event.kind == Event::kReceiver) {
      Hide(event.text, done.password);
    }
  }
  report.events = std::move(events);

  run::Verdict& verdict = report.verdict;
  verdict.length = play.length;
  verdict.failure = play.failure;
  verdict.passed = !play.failure.has_value();
  if (done.loggedOn) {
    verdict.achieved.push_back(done.name.empty() ? "logged on" : "logged on as " + done.name);
  }
  if (done.mailScanned) verdict.achieved.push_back("mail scanned");
  if (done.listed) verdict.achieved.push_back("new files listed");
  for (const std::string& received : play.received) verdict.achieved.push_back(received);
  verdict.missed = play.missed;
  if (!facts.endedBy.empty()) {
    verdict.achieved.push_back("hung up on " + facts.endedBy);
  } else if (done.leaving && (facts.boardHungUp || facts.callerHungUp)) {
    verdict.achieved.push_back("left the board");
  } else if (facts.callerHungUp) {
    verdict.achieved.push_back("hung up");
  } else if (facts.boardHungUp) {
    verdict.achieved.push_back("the board hung up");
  } else if (facts.connected) {
    verdict.achieved.push_back("still on line when the script ended");
  }
  return report;
}

int RunCall(const CallOptions& options, std::ostream& out, std::ostream& err) {
  const std::optional<Address> address = ParseAddress(options.address);
  if (!address) {
    err << "logwright: " << options.address << " is no HOST[:PORT] address\n";
    return 2;
  }
  // Before the call: a directory that cannot take the files would only show
  // at the first download, after the log-on.
  if (std::optional<std::string> unfit = DownloadStore::Unfit(options.downloads)) {
    err << "logwright: the downloads directory " << options.downloads.string() << ' ' << *unfit
        << '\n';
    return 2;
  }
  run::ReadResult read = run::ReadScriptFile(options.file);
  if (!read.script) {
    err << "logwright: " << read.error << '\n';
    return 2;
  }
  const run::Script& script = *read.script;
  const bool dials =
      std::any_of(script.statements.begin(), script.statements.end(),
                  [](const run::Statement& st) { return st.form == Form::kDial; });

  // The note on the questionnaire's fixed waits is the dry run's, which can
  // show where they matter.
  if (!options.quiet) dryrun::PrintWarnings(err, script.name, dryrun::ScriptWarnings(script), "");
  SignalWatch signals({SIGINT, SIGTERM, SIGHUP});
  LiveLine line(*address, options.downloads, signals, isatty(STDERR_FILENO) ? stderr : nullptr);
  std::vector<Event> events;
  run::PlayResult play;
  try {
    if (!dials) line.Connect();
    play = run::Play(script, line, events);
  } catch (const NoConnection& failure) {
    err << "logwright: no connection: " << failure.what() << '\n';
    return 3;
  }
  line.Close();
  const dryrun::Report report = LiveReport(script, *address, play, std::move(events), line.facts());
  dryrun::PrintReport(out, report, run::PasswordShown(options.showPassword));
  return report.verdict.passed ? 0 : 1;
}

}  // namespace lw::call
