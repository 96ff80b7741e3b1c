#include "run/interpreter.h"

#include <algorithm>

#include "ansi/emulator.h"

namespace lw::run {

namespace {

using lines::Form;

// What a wait can still match: the newest bytes since the previous match.
constexpr size_t kSeenKept = 4096;
// The longest run of events that folds when it comes round again: a wait,
// what the board shows meanwhile, the time-out and its jump.
constexpr size_t kLongestCycle = 8;

// The same event, whenever it happened and however often.
bool SameAct(const Event& a, const Event& b) {
  return a.kind == b.kind && a.line == b.line && a.text == b.text && a.cycle == b.cycle &&
         a.matchedOn == b.matchedOn;
}
bool SameEvent(const Event& a, const Event& b) {
  return SameAct(a, b) && a.times == b.times;
}

bool SameRun(const std::vector<Event>& events, size_t a, size_t b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (!SameEvent(events[a + i], events[b + i])) return false;
  }
  return true;
}

long Seconds(Micros span) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(span).count());
}

class Interpreter {
 public:
  Interpreter(const Script& script, Line& line, std::vector<Event>& events,
              const std::function<void(Event&)>* told = nullptr)
      : script_(script), line_(line), events_(events), firstEvent_(events.size()), told_(told) {}

  PlayResult Run() {
    size_t pc = 0;
    size_t reached = 0;  // the furthest statement run so far
    long again = 0;      // statements run a second time or more
    while (pc < script_.statements.size()) {
      // Only a jump back runs a statement again: a loop is named by the
      // jump that makes it. A limit ends a call that went wrong before as
      // its last part.
      if (pc < reached && ++again > kMaxStatementsAgain) {
        const int line = lastJumpLine_ != 0 ? lastJumpLine_ : script_.statements[pc].line;
        const std::string count = std::to_string(kMaxStatementsAgain);
        if (result_.failure) {
          result_.failure->end = "line " + std::to_string(line) + " jumped back again and again, " +
                                 "until " + count + " statements had run again";
        }
        Fail(line, "jumped back until " + count +
                       " statements had run again, without ending: the script loops");
        break;
      }
      reached = std::max(reached, pc + 1);
      if (line_.Now() >= kMaxCall) {
        if (result_.failure) result_.failure->end = "the script was still running after two hours";
        Fail(script_.statements[pc].line, "was still running after two hours");
        break;
      }
      const Statement& st = script_.statements[pc];
      std::optional<size_t> next = Step(st);
      if (!next) break;
      pc = *next;
    }
    Drain(line_.Now());
    result_.length = line_.Now();
    if (told_ == nullptr) FoldRepeats(events_, firstEvent_);
    // A wait that ran out is where the script stops; a download that got
    // nothing counts only when no wait ran out.
    if (!result_.failure) result_.failure = std::move(downloadFailure_);
    return std::move(result_);
  }

 private:
  // The index of the statement to run next; none when the script ends here.
  std::optional<size_t> Step(const Statement& st) {
    const size_t here = static_cast<size_t>(&st - script_.statements.data());
    line_.Running(st.line);
    if (std::optional<std::string> act = CallerAct(st)) {
      Log(Event::kCaller, st.line, *act);
      if (st.form == Form::kClear) line_.Clears();
      if (st.form == Form::kBannerMessage || st.form == Form::kFailureMessage) {
        line_.Shows(st.Typed());
      }
      return here + 1;
    }
    switch (st.form) {
      case Form::kTimeout:
        timeout_ = std::chrono::seconds(st.seconds);
        timeoutLabel_ = st.label;
        Log(Event::kTimeout, st.line, std::to_string(st.seconds) + " s, then " + st.label + ":");
        break;
      case Form::kDial:
        Log(Event::kDial, st.line, Quote(st.Typed()));
        line_.Dial(st.Typed());
        Drain(line_.Now());
        break;
      case Form::kOnlineJump:
        return OnlineJump(st, here);
      case Form::kWait:
        return Wait(st) ? here + 1 : Jump(st);
      case Form::kSend:
        Send(st);
        break;
      case Form::kDownload:
        Download(st);
        break;
      case Form::kHangUp:
        Drain(line_.Now());
        Log(Event::kHangUp, st.line, "");
        line_.HangUp();
        result_.hungUp = true;
        break;
      case Form::kStop:
        Log(Event::kStop, st.line, "stop");
        return std::nullopt;
      case Form::kNote:
      case Form::kSpacer:
      case Form::kLabel:
        break;
      case Form::kClear:
      case Form::kBannerMessage:
      case Form::kFailureMessage:
      case Form::kCallLog:
      case Form::kAlarm:
      case Form::kLogOff:
        break;  // told above
    }
    return here + 1;
  }

  // What a statement that touches only the caller's side does, as the
  // transcript tells it; none for a statement that touches the line.
  static std::optional<std::string> CallerAct(const Statement& st) {
    switch (st.form) {
      case Form::kClear:
        return "clears the screen";
      case Form::kBannerMessage:
      case Form::kFailureMessage:
        return "shows " + Quote(st.Typed());
      case Form::kCallLog:
        return "call log " + std::string(st.Typed()) + " on";
      case Form::kAlarm:
        return "the alarm sounds when the call is up";
      case Form::kLogOff:
        return "call log off";
      default:
        return std::nullopt;
    }
  }

  std::optional<size_t> OnlineJump(const Statement& st, size_t here) {
    if (!line_.Carrier()) {
      Log(Event::kOnline, st.line, "not on line: goes on");
      return here + 1;
    }
    Log(Event::kOnline, st.line, "on line: jumps to " + st.label + ":");
    lastJumpLine_ = st.line;
    return *script_.Target(st.label);
  }

  // True when the text came; false when the wait ran out.
  bool Wait(const Statement& st) {
    const std::string_view text = st.Typed();
    Log(Event::kWait, st.line, Quote(text));
    const Micros start = line_.Now();
    const Micros deadline = timeout_ ? std::min(start + *timeout_, kMaxCall) : kMaxCall;
    line_.WaitBegins(st.line, text, seen_);
    // Each piece is searched once, with the end of what came before it.
    size_t from = 0;
    for (;;) {
      size_t found = seen_.find(text, from);
      if (found != std::string::npos) {
        MatchedAt(found, text.size());
        Forget(found + text.size());
        line_.WaitEnds();
        Log(Event::kMatched, st.line, Quote(text));
        return true;
      }
      // On a dead line only what already arrived can come; without a
      // time-out the wait would last for ever, so it ends here.
      const bool dead = !line_.Carrier();
      std::optional<Arrival> arrival = line_.Receive(dead && !timeout_ ? line_.Now() : deadline);
      if (!arrival && dead && timeout_) arrival = line_.Receive(deadline);
      if (!arrival) break;
      from = seen_.size() >= text.size() ? seen_.size() - text.size() + 1 : 0;
      Take(*arrival);
      if (seen_.size() > kSeenKept + text.size()) {
        const size_t cut = seen_.size() - kSeenKept - text.size();
        Forget(cut);
        from = from > cut ? from - cut : 0;
      }
    }
    line_.WaitEnds();
    const long waited = Seconds(line_.Now() - start);
    Log(Event::kTimedOut, st.line,
        Quote(text) + " did not come in " + std::to_string(waited) + " s");
    if (!timeout_) {
      Fail(st.line, "waited for " + Quote(text) + ", with no time-out set, until " + line_.Asking(),
           line_.Asking());
      return false;
    }
    const std::string why =
        "waited " + std::to_string(waited) + " s for " + Quote(text) + " while " + line_.Asking();
    if (result_.failure) {
      // The first time-out is where the call went wrong; the last one is
      // what the board was doing when it ended.
      Failure& failure = *result_.failure;
      ++failure.laterTimeouts;
      failure.lastTimeoutLine = st.line;
      failure.lastTimeoutAt = line_.Now();
      failure.lastTimeoutWhy = why;
      return false;
    }
    Fail(st.line, why, line_.Asking());
    return false;
  }

  std::optional<size_t> Jump(const Statement& st) {
    if (!timeout_) return std::nullopt;
    if (line_.Now() >= kMaxCall) {
      if (result_.failure && result_.failure->laterTimeouts > 0) {
        result_.failure->end = "the script was still running after two hours";
      }
      return std::nullopt;
    }
    Log(Event::kJump, st.line, timeoutLabel_ + ":");
    lastJumpLine_ = st.line;
    if (result_.failure && result_.failure->jumpedTo.empty()) {
      result_.failure->jumpedTo = timeoutLabel_;
    }
    return *script_.Target(timeoutLabel_);
  }

  void Send(const Statement& st) {
    const std::string_view text = st.Typed();
    Log(Event::kSend, st.line, std::string(text));
    std::string bytes(text);
    std::replace(bytes.begin(), bytes.end(), '|', '\r');
    line_.TypedBy(st.line);
    line_.Send(bytes);
  }

  void Download(const Statement& st) {
    const lines::ProtocolCode* protocol = &lines::kProtocols[0];
    for (const lines::ProtocolCode& candidate : lines::kProtocols) {
      if (candidate.code == st.code) protocol = &candidate;
    }
    const std::string file(st.Typed());
    if (!line_.UnreadGoesToTransfers()) Drain(line_.Now());
    Log(Event::kDownload, st.line, file + " with " + std::string(protocol->name));
    std::vector<Arrival> taken;
    TransferResult transfer = line_.ReceiveFile(*protocol, file, taken);
    for (const Arrival& arrival : taken) Show(arrival, Event::kReceiver);
    // Files are named as they are on the disk (or, on a modelled board, as
    // they would be); without a name the file is the script's.
    std::vector<SavedFile> saved = transfer.saved;
    if (saved.empty() && transfer.received) saved.push_back({file, transfer.bytes});
    for (const SavedFile& one : saved) {
      Log(Event::kReceived, st.line,
          one.name + " (" + std::to_string(one.bytes) + " bytes" +
              (one.namedBySender && one.name != file ? ", under the name its sender gave it" : "") +
              ")");
      const std::string received = one.name + " received with " + std::string(protocol->name);
      if (std::find(result_.received.begin(), result_.received.end(), received) ==
          result_.received.end()) {
        result_.received.push_back(received);
      }
    }
    if (transfer.received) return;
    const std::string failed = transfer.failed.empty() ? file : transfer.failed;
    Log(Event::kNotReceived, st.line, failed + ": " + transfer.why);
    const std::string missed = failed + " not received";
    if (std::find(result_.missed.begin(), result_.missed.end(), missed) == result_.missed.end()) {
      result_.missed.push_back(missed);
    }
    if (!downloadFailure_) {
      std::vector<std::string> names;
      for (const SavedFile& one : saved) names.push_back(one.name);
      const std::string got =
          names.empty() ? "received nothing: " : "received only " + Joined(names) + ": ";
      downloadFailure_ = MakeFailure(st.line, got + transfer.why, line_.Asking());
    }
  }

  // What arrived by `until`, into the waits' view and the transcript.
  void Drain(Micros until) {
    while (std::optional<Arrival> arrival = line_.Receive(until)) {
      Take(*arrival);
      if (seen_.size() > kSeenKept) Forget(seen_.size() - kSeenKept);
    }
  }

  // An arrival into the transcript and into what the waits see: the text
  // as the screen shows it, without its escape sequences, so that a colour
  // code inside a prompt does not part what a wait looks for. An echo's
  // bytes are remembered, so that a wait that matches on them shows it.
  void Take(const Arrival& arrival) {
    Show(arrival, Event::kBoard);
    const std::string shown = shownText_.Feed(arrival.text);
    if (arrival.kind == Arrival::kEcho && !shown.empty() && told_ == nullptr) {
      const size_t start = seenBase_ + seen_.size();
      echoes_.push_back({start, start + shown.size(), events_.size() - 1});
    }
    seen_ += shown;
  }

  // The waits are done with the first `count` bytes seen.
  void Forget(size_t count) {
    seen_.erase(0, count);
    seenBase_ += count;
    std::erase_if(echoes_, [&](const EchoSpan& echo) { return echo.end <= seenBase_; });
  }

  void MatchedAt(size_t found, size_t length) {
    const size_t start = seenBase_ + found;
    for (const EchoSpan& echo : echoes_) {
      if (echo.start < start + length && start < echo.end) events_[echo.event].matchedOn = true;
    }
  }

  void Show(const Arrival& arrival, Event::Kind textKind) {
    switch (arrival.kind) {
      case Arrival::kEcho:
        if (textKind == Event::kBoard) Log(Event::kEcho, 0, arrival.shown, arrival.at);
        return;
      case Arrival::kText:
        // A live line shows no more of a long line than its start.
        if (!arrival.shown.empty()) Log(textKind, 0, arrival.shown, arrival.at);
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

  void Fail(int line, const std::string& why, const std::string& asking = "") {
    if (!result_.failure) result_.failure = MakeFailure(line, why, asking);
  }

  Failure MakeFailure(int line, const std::string& why, const std::string& asking) const {
    Failure failure;
    failure.line = line;
    failure.why = why;
    failure.asking = asking;
    failure.at = line_.Now();
    return failure;
  }

  void Log(Event::Kind kind, int line, std::string text, std::optional<Micros> at = {}) {
    Event event;
    event.kind = kind;
    event.at = at.value_or(line_.Now());
    event.lastAt = event.at;
    event.line = line;
    event.text = std::move(text);
    if (told_ != nullptr) {
      (*told_)(event);
      return;
    }
    events_.push_back(std::move(event));
  }

  // Where an echo's bytes stand in all that was seen, and its event.
  struct EchoSpan {
    size_t start;
    size_t end;
    size_t event;
  };

  const Script& script_;
  Line& line_;
  std::vector<Event>& events_;
  size_t firstEvent_;  // the first of this call's events
  const std::function<void(Event&)>* told_;  // where events go as they happen, if not kept
  std::optional<Micros> timeout_;
  std::string timeoutLabel_;
  ansi::ShownText shownText_;
  std::string seen_;
  size_t seenBase_ = 0;  // how many bytes seen before the first of `seen_`
  std::vector<EchoSpan> echoes_;
  int lastJumpLine_ = 0;
  PlayResult result_;
  std::optional<Failure> downloadFailure_;
};

}  // namespace

void FoldRepeats(std::vector<Event>& events, size_t from) {
  // The same event again and again: the first, counted.
  std::vector<Event> singles(events.begin(), events.begin() + static_cast<long>(from));
  for (size_t i = from; i < events.size(); ++i) {
    Event& event = events[i];
    if (singles.size() > from && SameAct(singles.back(), event)) {
      singles.back().times += event.times;
      singles.back().lastAt = event.lastAt;
      continue;
    }
    singles.push_back(std::move(event));
  }
  // A run of events that comes round again: once, then a note of how
  // often. Where runs of several lengths repeat, the one that covers most.
  std::vector<Event> folded(singles.begin(), singles.begin() + static_cast<long>(from));
  size_t at = from;
  while (at < singles.size()) {
    size_t bestLength = 0;
    size_t bestCopies = 0;
    for (size_t length = 2; length <= kLongestCycle && at + 2 * length <= singles.size();
         ++length) {
      size_t copies = 0;
      while (at + (copies + 2) * length <= singles.size() &&
             SameRun(singles, at, at + (copies + 1) * length, length)) {
        ++copies;
      }
      if (copies > 0 && (copies + 1) * length > (bestCopies + 1) * bestLength) {
        bestLength = length;
        bestCopies = copies;
      }
    }
    if (bestLength == 0) {
      folded.push_back(std::move(singles[at++]));
      continue;
    }
    for (size_t i = 0; i < bestLength; ++i) folded.push_back(singles[at + i]);
    Event repeat;
    repeat.kind = Event::kRepeat;
    repeat.at = singles[at + bestLength].at;
    repeat.lastAt = singles[at + (bestCopies + 1) * bestLength - 1].lastAt;
    repeat.line = singles[at + bestLength].line;
    repeat.times = static_cast<long>(bestCopies);
    repeat.cycle = static_cast<int>(bestLength);
    folded.push_back(std::move(repeat));
    at += (bestCopies + 1) * bestLength;
  }
  events = std::move(folded);
}

PlayResult Play(const Script& script, Line& line, std::vector<Event>& events) {
  return Interpreter(script, line, events).Run();
}

PlayResult Play(const Script& script, Line& line, const std::function<void(Event&)>& told) {
  std::vector<Event> none;
  return Interpreter(script, line, none, &told).Run();
}

}  // namespace lw::run
