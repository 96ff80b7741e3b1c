/*
 * Plays a script's statements one by one against a modelled line and records what happens as
 * events and a result. Run steps through the statement list by index; Step carries out one
 * statement and names the next, or none to stop. Text from the line gathers in seen_, which waits
 * search and consume, while everything worth showing goes into the caller's event list through
 * Log. The line's own clock measures the call, so events, time-outs and the length of the call
 * share one time. A wait that runs out records a failure and then jumps to the time-out label, so
 * the script may go on after it has failed.
 */
#include "dryrun/interpreter.h"

#include <algorithm>

namespace lw::dryrun {

namespace {

using lines::Form;

// What a wait can still match: the newest bytes since the previous match.
constexpr size_t kSeenKept = 4096;

// Whole seconds, with the fraction dropped: 1.9 s gives 1.
long Seconds(Micros span) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(span).count());
}

// Serves one play: Run moves the result out at its end, and nothing resets the members. The
// script, the line and the event list are held by reference and must outlive it.
class Interpreter {
 public:
  Interpreter(const Script& script, Line& line, std::vector<Event>& events)
      : script_(script), line_(line), events_(events) {}

  PlayResult Run() {
    size_t pc = 0;
    long steps = 0;
    while (pc < script_.statements.size()) {
      // Catches loops that spend no time on the line's clock, which the check on the call's length
      // below would not end. Labels and notes count as steps too.
      if (++steps > kMaxStatements) {
        Fail(script_.statements[pc].line, "ran " + std::to_string(kMaxStatements) +
                                              " statements without ending: the script loops");
        break;
      }
      if (line_.Now() >= kMaxCall) {
        Fail(script_.statements[pc].line, "was still running after two hours");
        break;
      }
      const Statement& st = script_.statements[pc];
      std::optional<size_t> next = Step(st);
      if (!next) break;
      pc = *next;
    }
    // Text that arrived by the time the script ended still belongs in the transcript.
    Drain(line_.Now());
    result_.length = line_.Now();
    // A wait that ran out is where the script stops; a download that got
    // nothing counts only when no wait ran out.
    if (!result_.failure) result_.failure = std::move(downloadFailure_);
    return std::move(result_);
  }

 private:
  // The index of the statement to run next; none when the script ends here.
  std::optional<size_t> Step(const Statement& st) {
    // The index comes from the statement's address, so st must be an element of script_.statements
    // and not a copy.
    const size_t here = static_cast<size_t>(&st - script_.statements.data());
    switch (st.form) {
      case Form::kNote:
      case Form::kSpacer:
      case Form::kLabel:
        return here + 1;
      case Form::kTimeout:
        // The time-out and its label hold for every later wait until another time-out statement
        // replaces them.
        timeout_ = std::chrono::seconds(st.seconds);
        timeoutLabel_ = st.label;
        Log(Event::kTimeout, st.line, std::to_string(st.seconds) + " s, then " + st.label + ":");
        return here + 1;
      case Form::kClear:
        Log(Event::kCaller, st.line, "clears the screen");
        return here + 1;
      case Form::kBannerMessage:
      case Form::kFailureMessage:
        Log(Event::kCaller, st.line, "shows " + Quote(st.Typed()));
        return here + 1;
      case Form::kCallLog:
        Log(Event::kCaller, st.line, "call log " + std::string(st.Typed()) + " on");
        return here + 1;
      case Form::kAlarm:
        Log(Event::kCaller, st.line, "the alarm sounds when the call is up");
        return here + 1;
      case Form::kLogOff:
        Log(Event::kCaller, st.line, "call log off");
        return here + 1;
      case Form::kDial:
        Log(Event::kDial, st.line, Quote(st.Typed()));
        line_.Dial(st.Typed());
        // What arrived while dialling goes into seen_, so the first wait can match it.
        Drain(line_.Now());
        return here + 1;
      case Form::kOnlineJump:
        if (!line_.Carrier()) {
          Log(Event::kOnline, st.line, "not on line: goes on");
          return here + 1;
        }
        Log(Event::kOnline, st.line, "on line: jumps to " + st.label + ":");
        // The label must exist in the script, since the target is used without a check; the same
        // holds in Jump.
        return *script_.Target(st.label);
      case Form::kWait:
        return Wait(st) ? here + 1 : Jump(st);
      case Form::kSend:
        Send(st);
        return here + 1;
      case Form::kDownload:
        Download(st);
        return here + 1;
      case Form::kHangUp:
        // Draining first puts text that already arrived ahead of the hang-up in the transcript.
        // The script itself goes on after hanging up.
        Drain(line_.Now());
        Log(Event::kHangUp, st.line, "");
        line_.HangUp();
        result_.hungUp = true;
        return here + 1;
      case Form::kStop:
        Log(Event::kStop, st.line, "stop");
        return std::nullopt;
    }
    return here + 1;
  }

  // True when the text came; false when the wait ran out.
  bool Wait(const Statement& st) {
    const std::string_view text = st.Typed();
    Log(Event::kWait, st.line, Quote(text));
    const Micros start = line_.Now();
    // No wait runs past the longest call, whether its time-out is long or was never set.
    const Micros deadline = timeout_ ? std::min(start + *timeout_, kMaxCall) : kMaxCall;
    // Each piece is searched once, with the end of what came before it.
    size_t from = 0;
    for (;;) {
      size_t found = seen_.find(text, from);
      if (found != std::string::npos) {
        // A match uses up the text through its end, so the next wait sees only what follows. Given
        // "abc" and a wait for "b", "c" is left.
        seen_.erase(0, found + text.size());
        Log(Event::kMatched, st.line, Quote(text));
        return true;
      }
      // On a dead line only what already arrived can come; without a
      // time-out the wait would last for ever, so it ends here.
      const bool dead = !line_.Carrier();
      std::optional<Arrival> arrival = line_.Receive(dead && !timeout_ ? line_.Now() : deadline);
      if (!arrival && dead && timeout_) arrival = line_.Receive(deadline);
      if (!arrival) break;
      Show(*arrival, Event::kBoard);
      // The last text.size() - 1 old characters are searched again, because the text may be split
      // between two arrivals. With 10 characters seen and a text of 5, the search resumes at 6.
      from = seen_.size() >= text.size() ? seen_.size() - text.size() + 1 : 0;
      seen_ += arrival->text;
      if (seen_.size() > kSeenKept + text.size()) {
        const size_t cut = seen_.size() - kSeenKept - text.size();
        seen_.erase(0, cut);
        // The search position moves back with the text it points into. With 5000 characters seen
        // and a text of 5, 899 are cut and a position of 4900 becomes 4001.
        from = from > cut ? from - cut : 0;
      }
    }
    const long waited = Seconds(line_.Now() - start);
    Log(Event::kTimedOut, st.line,
        Quote(text) + " did not come in " + std::to_string(waited) + " s");
    if (!timeout_) {
      Fail(st.line, "waited for " + Quote(text) + ", with no time-out set, until " + line_.Asking(),
           line_.Asking());
      return false;
    }
    Fail(st.line,
         "waited " + std::to_string(waited) + " s for " + Quote(text) + " while " + line_.Asking(),
         line_.Asking());
    return false;
  }

  // Where a wait that ran out leads. Without a time-out there is no label to go to, and at the
  // longest call the script ends instead. The label is noted in the recorded failure only once, so
  // later jumps do not overwrite it.
  std::optional<size_t> Jump(const Statement& st) {
    if (!timeout_ || line_.Now() >= kMaxCall) return std::nullopt;
    Log(Event::kJump, st.line, timeoutLabel_ + ":");
    if (result_.failure && result_.failure->jumpedTo.empty()) {
      result_.failure->jumpedTo = timeoutLabel_;
    }
    return *script_.Target(timeoutLabel_);
  }

  // The event keeps the text as the script writes it, while the line gets each bar as a carriage
  // return. The line is told the statement's number before the bytes go out.
  void Send(const Statement& st) {
    const std::string_view text = st.Typed();
    Log(Event::kSend, st.line, std::string(text));
    std::string bytes(text);
    std::replace(bytes.begin(), bytes.end(), '|', '\r');
    line_.TypedBy(st.line);
    line_.Send(bytes);
  }

  void Download(const Statement& st) {
    // A code that no protocol has falls back to the first protocol in the table.
    const lines::ProtocolCode* protocol = &lines::kProtocols[0];
    for (const lines::ProtocolCode& candidate : lines::kProtocols) {
      if (candidate.code == st.code) protocol = &candidate;
    }
    const std::string file(st.Typed());
    // Earlier text is drained first, so it is logged as the board's and not as taken by the
    // receiver. What the receiver takes is shown but never joins seen_, so no later wait can match
    // it.
    Drain(line_.Now());
    Log(Event::kDownload, st.line, file + " with " + std::string(protocol->name));
    std::vector<Arrival> taken;
    Transfer transfer = line_.ReceiveFile(*protocol, file, taken);
    for (const Arrival& arrival : taken) Show(arrival, Event::kReceiver);
    if (transfer.received) {
      Log(Event::kReceived, st.line, file + " (" + std::to_string(transfer.bytes) + " bytes)");
      const std::string received = file + " received with " + std::string(protocol->name);
      // A script that loops may receive one file several times; the result lists it once. Missed
      // files are treated alike.
      if (std::find(result_.received.begin(), result_.received.end(), received) ==
          result_.received.end()) {
        result_.received.push_back(received);
      }
      return;
    }
    Log(Event::kNotReceived, st.line, file + ": " + transfer.why);
    const std::string missed = file + " not received";
    if (std::find(result_.missed.begin(), result_.missed.end(), missed) == result_.missed.end()) {
      result_.missed.push_back(missed);
    }
    if (!downloadFailure_) {
      downloadFailure_ = Failure{st.line, "received nothing: " + transfer.why, line_.Asking(), ""};
    }
  }

  // What arrived by `until`, into the waits' view and the transcript.
  void Drain(Micros until) {
    while (std::optional<Arrival> arrival = line_.Receive(until)) {
      Show(*arrival, Event::kBoard);
      seen_ += arrival->text;
      if (seen_.size() > kSeenKept) seen_.erase(0, seen_.size() - kSeenKept);
    }
  }

  // Logs an arrival without touching seen_. An echo leaves no event here, yet Wait and Drain still
  // add its text to seen_, so a wait can match on it.
  void Show(const Arrival& arrival, Event::Kind textKind) {
    switch (arrival.kind) {
      case Arrival::kEcho:
        return;
      case Arrival::kText:
        Log(textKind, 0, arrival.shown, arrival.at);
        return;
      case Arrival::kDisplay:
        Log(textKind == Event::kReceiver ? Event::kReceiver : Event::kDisplay, 0, arrival.shown,
            arrival.at);
        return;
      case Arrival::kNote:
        Log(Event::kNote, 0, arrival.shown, arrival.at);
        return;
    }
  }

  // Only the first failure is kept; later ones often just follow from it.
  void Fail(int line, const std::string& why, const std::string& asking = "") {
    if (!result_.failure) result_.failure = Failure{line, why, asking, ""};
  }

  void Log(Event::Kind kind, int line, std::string text, std::optional<Micros> at = {}) {
    events_.push_back(Event{kind, at.value_or(line_.Now()), line, std::move(text), ""});
  }

  const Script& script_;
  Line& line_;
  std::vector<Event>& events_;
  std::optional<Micros> timeout_;
  std::string timeoutLabel_;
  std::string seen_;
  PlayResult result_;
  std::optional<Failure> downloadFailure_;
};

}  // namespace

PlayResult Play(const Script& script, Line& line, std::vector<Event>& events) {
  return Interpreter(script, line, events).Run();
}

}  // namespace lw::dryrun
