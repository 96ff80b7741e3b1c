#include "call/live_call.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "ansi/emulator.h"

#include "board/board_texts.h"
#include "dryrun/dry_run.h"
#include "dryrun/report.h"
#include "platform/os/download_store.h"
#include "run/tokens.h"

namespace lw::call {

namespace {

using run::Event;
using lines::Form;

// The script's wait has to be a part of the board's prompt, not the other way round, since scripts
// often wait for a few letters only. An empty wait would be found in any prompt, so it counts as
// none.
bool Within(std::string_view wait, std::string_view prompt) {
  return !wait.empty() && prompt.find(wait) != std::string_view::npos;
}

// A send's text before its closing Enter.
std::string BeforeEnter(std::string_view text) {
  // Takes off one Enter and then the blanks before it, so "N |" gives "N".
  if (!text.empty() && text.back() == '|') text.remove_suffix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// Blanks and Enters stay, so the shape of the send can still be read: "AB CD|" becomes "** **|".
std::string Masked(std::string_view text) {
  std::string masked(text);
  for (char& c : masked) {
    if (c != ' ' && c != '|') c = '*';
  }
  return masked;
}

void Hide(std::string& text, const std::string& password) {
  // An empty password would be found at the same place again and again, and the loop would never
  // end.
  if (password.empty()) return;
  for (size_t at = text.find(password); at != std::string::npos;
       at = text.find(password, at + password.size())) {
    // The stars are as many as the letters, so the search can go on right behind them.
    text.replace(at, password.size(), std::string(password.size(), '*'));
  }
}

// What the caller asked of the board, read from the prompt each send
// answered; a request counts as done when a later wait matched, that is when
// the board went on to the next prompt.
struct Requests {
  std::string name;
  std::string password;
  // The waits that matched after the password went: the board went on
  // past it when the next prompt came and the line stayed up after it.
  int promptsAfterPassword = 0;
  bool mailScanned = false;
  bool listed = false;
  bool leaving = false;
};

// Reads the requests event by event as the call goes, and hides the
// password in each event: in the send that typed it and wherever the board
// showed it back.
class RequestReader {
 public:
  explicit RequestReader(const run::Script& script) {
    for (const run::Statement& st : script.statements) byLine_[st.line] = &st;
  }

  void Take(Event& event) {
    Read(event);
    if (event.kind == Event::kSend && event.masked.empty() && !done_.password.empty() &&
        event.text.find(done_.password) != std::string::npos) {
      event.masked = event.text;
      Hide(event.masked, done_.password);
    }
    if (event.kind == Event::kBoard || event.kind == Event::kReceiver) {
      Hide(event.text, done_.password);
    }
  }
  const Requests& Done() const { return done_; }

 private:
  void Read(Event& event) {
    const auto found = byLine_.find(event.line);
    const run::Statement* st = found == byLine_.end() ? nullptr : found->second;
    if (event.kind == Event::kMatched && st != nullptr) {
      if (passwordSent_) ++done_.promptsAfterPassword;
      done_.mailScanned = done_.mailScanned || mailAsked_;
      done_.listed = done_.listed || listAsked_;
      matched_ = st->Typed();
      return;
    }
    if (event.kind != Event::kSend || st == nullptr || st->form != Form::kSend) return;
    const std::vector<std::string> tokens = run::Tokens(st->Typed());
    const std::string first = tokens.empty() ? "" : run::Upper(tokens.front());
    if (Within(matched_, board::texts::kFirstNamePrompt)) {
      done_.name = run::Upper(BeforeEnter(st->Typed()));
    } else if (Within(matched_, board::texts::kPasswordPrompt)) {
      passwordSent_ = true;
      done_.password = BeforeEnter(st->Typed());
      event.masked = Masked(event.text);
    } else if (Within(matched_, board::texts::kMailScanPrompt)) {
      mailAsked_ = first.empty() || first == "Y";
    } else if (Within(matched_, board::texts::CommandPrompt(0))) {
      listAsked_ = listAsked_ || first == "N";
    }
    // A goodbye is often typed after a Press-Enter, ahead of the command
    // prompt it answers.
    if (passwordSent_ && !Within(matched_, board::texts::kPasswordPrompt)) {
      done_.leaving = done_.leaving || first == "G" || first == "BYE";
    }
  }

  std::map<int, const run::Statement*> byLine_;
  Requests done_;
  std::string_view matched_;
  bool passwordSent_ = false, mailAsked_ = false, listAsked_ = false;
};

std::vector<std::string> Heading(const run::Script& script, const Address& address) {
  return {"Call of " + script.name + " to " +
              (address.framing == Address::Framing::kRaw ? "raw TCP " : "telnet ") +
              address.Shown(),
          "reading: a wait matches what arrived since the previous match, letters as they are; a "
          "time-out jumps; \"|\" is Enter"};
}

// The verdict from what the board answered and how the call ended.
run::Verdict LiveVerdict(const Requests& done, const run::PlayResult& play,
                         const LiveLine::Facts& facts) {
  run::Verdict verdict;
  verdict.length = play.length;
  verdict.failure = play.failure;
  verdict.passed = !play.failure.has_value();
  // A board that takes the password asks on; one that refuses it may
  // still say "continue" before it hangs up.
  const bool loggedOn = done.promptsAfterPassword >= 2 ||
                        (done.promptsAfterPassword == 1 && !facts.boardHungUp);
  if (loggedOn) {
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
  return verdict;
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
  void WaitBegins(int scriptLine, std::string_view text, std::string_view seen) override {
    inner_.WaitBegins(scriptLine, text, seen);
  }
  void WaitEnds() override { inner_.WaitEnds(); }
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

// The transcript file beside standard output, written through as each line
// comes; made anew, never through a symbolic link.
class TranscriptFile {
 public:
  ~TranscriptFile() {
    if (fd_ >= 0) close(fd_);
  }
  // An empty `why` when it opened.
  std::string Open(const std::string& path) {
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ >= 0) return "";
    return errno == ELOOP ? "is a symbolic link, not followed" : std::strerror(errno);
  }
  void Line(const std::string& text) {
    if (fd_ < 0) return;
    const std::string line = text + "\n";
    size_t at = 0;
    while (at < line.size()) {
      const ssize_t put = write(fd_, line.data() + at, line.size() - at);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;
      at += static_cast<size_t>(put);
    }
  }

 private:
  int fd_ = -1;
};

}  // namespace

std::optional<std::string> DownloadsFault(const std::filesystem::path& downloads) {
  return DownloadStore::Unfit(downloads);
}

dryrun::Report LiveReport(const run::Script& script, const Address& address,
                          const run::PlayResult& play, std::vector<Event> events,
                          const LiveLine::Facts& facts) {
  dryrun::Report report;
  report.file = script.name;
  report.heading = Heading(script, address);
  RequestReader reader(script);
  for (Event& event : events) reader.Take(event);
  report.events = std::move(events);
  report.verdict = LiveVerdict(reader.Done(), play, facts);
  return report;
}

int RunCall(const CallOptions& options, std::ostream& out, std::ostream& err) {
  const std::optional<Address> address = ParseCallAddress(options.address);
  if (!address) {
    err << "logwright: " << options.address
        << " is no HOST[:PORT], telnet://HOST[:PORT] or raw://HOST:PORT address\n";
    return 2;
  }
  if (std::optional<std::string> fault = DownloadsFault(options.downloads)) {
    err << "logwright: the downloads directory " << options.downloads.string() << ' ' << *fault
        << '\n';
    return 2;
  }
  run::ReadResult read = run::ReadScriptFile(options.file);
  if (!read.script) {
    err << "logwright: " << read.error << '\n';
    return 2;
  }
  const run::Script& script = *read.script;
  TranscriptFile transcript;
  if (!options.transcript.empty()) {
    if (const std::string why = transcript.Open(options.transcript); !why.empty()) {
      err << "logwright: the transcript " << options.transcript << ' ' << why << '\n';
      return 2;
    }
  }
  const bool dials =
      std::any_of(script.statements.begin(), script.statements.end(),
                  [](const run::Statement& st) { return st.form == Form::kDial; });

  // The note on the questionnaire's fixed waits is the dry run's, which can
  // show where they matter.
  if (!options.quiet) dryrun::PrintWarnings(err, script.name, dryrun::ScriptWarnings(script), "");
  SignalWatch signals({SIGINT, SIGTERM, SIGHUP});
  LiveLine line(*address, options.downloads, signals, isatty(STDERR_FILENO) ? stderr : nullptr);
  // The transcript is written line by line as the call goes, once there
  // is a call: what comes before the connection waits for it.
  const run::Password password = run::PasswordShown(options.showPassword);
  RequestReader reader(script);
  std::vector<Event> beforeCall;
  bool started = false;
  const auto write = [&](const Event& event) {
    const std::string shown = dryrun::EventLine(event, password);
    if (shown.empty()) return;
    out << shown << '\n';
    transcript.Line(shown);
  };
  const auto start = [&] {
    if (started) return;
    started = true;
    for (const std::string& heading : Heading(script, *address)) {
      out << heading << '\n';
      transcript.Line(heading);
    }
    for (const Event& event : beforeCall) write(event);
    beforeCall.clear();
  };
  const std::function<void(Event&)> told = [&](Event& event) {
    reader.Take(event);
    if (!line.facts().connected) {
      beforeCall.push_back(event);
      return;
    }
    start();
    write(event);
    out.flush();
  };
  run::PlayResult play;
  try {
    if (!dials) line.Connect();
    ScreenedLine screened(line);
    play = run::Play(script, screened, told);
  } catch (const NoConnection& failure) {
    err << "logwright: no connection: " << failure.what() << '\n';
    return 3;
  }
  line.Close();
  start();
  const run::Verdict verdict = LiveVerdict(reader.Done(), play, line.facts());
  out << run::VerdictLine(verdict, password) << '\n';
  transcript.Line(run::VerdictLine(verdict, password));
  // A call ended by a signal ends the program by it, once the verdict is
  // out, so that a shell loop of calls stops too.
  if (const int signal = signals.Caught(); signal != 0) {
    out.flush();
    err.flush();
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
  }
  return verdict.passed ? 0 : 1;
}

}  // namespace lw::call
