#include "call/live_call.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "ansi/emulator.h"

#include "board/board_texts.h"
#include "dryrun/dry_run.h"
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

// The live line with the board's screen kept behind it, though nobody
// sees it: a board that asks where the cursor is gets its answer.
class ScreenedLine : public run::Line {
 public:
  explicit ScreenedLine(LiveLine& inner) : inner_(inner), emulator_(screen_) {}
  Micros Now() const override { return inner_.Now(); }
  bool Carrier() const override { return inner_.Carrier(); }
  void Dial(std::string_view entry) override { inner_.Dial(entry); }
  void HangUp() override { inner_.HangUp(); }
  void Send(std::string_view bytes) override { inner_.Send(bytes); }
  void TypedBy(int scriptLine) override { inner_.TypedBy(scriptLine); }
  std::optional<run::Arrival> Receive(Micros deadline) override {
    std::optional<run::Arrival> arrival = inner_.Receive(deadline);
    if (arrival && arrival->kind != run::Arrival::kNote) Show(arrival->text);
    return arrival;
  }
  run::TransferResult ReceiveFile(const lines::ProtocolCode& protocol, std::string_view file,
                                  std::vector<run::Arrival>& taken) override {
    const size_t before = taken.size();
    run::TransferResult result = inner_.ReceiveFile(protocol, file, taken);
    for (size_t i = before; i < taken.size(); ++i) {
      if (taken[i].kind != run::Arrival::kNote) Show(taken[i].text);
    }
    return result;
  }
  std::string Asking() const override { return inner_.Asking(); }
  bool UnreadGoesToTransfers() const override { return inner_.UnreadGoesToTransfers(); }

 private:
  void Show(std::string_view bytes) {
    emulator_.Feed(bytes);
    if (std::string reply = emulator_.TakeReply(); !reply.empty()) inner_.Send(reply);
  }

  LiveLine& inner_;
  Video screen_;
  ansi::Emulator emulator_;
};

// The report into the transcript file too; never through a link.
bool WriteTranscript(const std::string& path, const dryrun::Report& report, bool showPassword,
                     std::ostream& err) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    err << "logwright: the transcript " << path << ": "
        << (errno == ELOOP ? "is a symbolic link, not followed" : std::strerror(errno)) << '\n';
    return false;
  }
  std::ostringstream text;
  dryrun::PrintReport(text, report, run::PasswordShown(showPassword));
  const std::string bytes = text.str();
  size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + at, bytes.size() - at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    at += static_cast<size_t>(put);
  }
  close(fd);
  return at == bytes.size();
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
  std::error_code error;
  if (!std::filesystem::is_directory(options.downloads, error)) {
    err << "logwright: the downloads directory " << options.downloads.string()
        << " is not a directory\n";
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

  dryrun::PrintWarnings(err, script.name, dryrun::ScriptWarnings(script),
                        dryrun::FixedWaitsNote(script));
  SignalWatch signals({SIGINT, SIGTERM, SIGHUP});
  LiveLine line(*address, options.downloads, signals, isatty(STDERR_FILENO) ? stderr : nullptr);
  std::vector<Event> events;
  run::PlayResult play;
  try {
    if (!dials) line.Connect();
    ScreenedLine screened(line);
    play = run::Play(script, screened, events);
  } catch (const NoConnection& failure) {
    err << "logwright: no connection: " << failure.what() << '\n';
    return 3;
  }
  line.Close();
  const dryrun::Report report = LiveReport(script, *address, play, std::move(events), line.facts());
  dryrun::PrintReport(out, report, run::PasswordShown(options.showPassword));
  if (!options.transcript.empty() &&
      !WriteTranscript(options.transcript, report, options.showPassword, err)) {
    return 2;
  }
  return report.verdict.passed ? 0 : 1;
}

}  // namespace lw::call
