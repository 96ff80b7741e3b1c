/*
 * Plays a bulletin board on a clock of its own, so that a script can call it without a real line.
 * The caller's methods move now_ forward, and on the way RunEvent carries out what falls due:
 * typed lines, timeouts and the hang-up. A typed line goes through TakeLine and Answer to the
 * handler of the open question, which asks the next one with AskFor; words left over on the line
 * are stacked and answer later questions unseen. Output is queued in pending_ with its arrival
 * time, for Receive or ReceiveFile to hand over in order. What happened is kept in facts_ for the
 * report.
 */
#include "board/board.h"

#include <algorithm>

#include "board/board_texts.h"
#include "run/tokens.h"

namespace lw::board {

using run::Upper;
using run::Tokens;
using run::IsDirectory;
using run::IsDate;
using run::Micros;
using run::Arrival;
using run::TransferResult;

namespace {

// No files stand behind these sizes: they set how long a display keeps the line busy and the
// number shown with it.
constexpr long kWelcomeBytes = 1500;
constexpr long kNewsBytes = 800;
constexpr long kLogonFileBytes = 600;
constexpr long kConferenceBytes = 400;
constexpr long kListingLineBytes = 60;

// A prompt as the report quotes it: without the line ends before it and the
// blank after it.
std::string WithoutTrailingBlank(std::string_view text) {
  while (!text.empty() && (text.front() == '\r' || text.front() == '\n')) text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// How many line ends a text starts with.
size_t LineEndsFirst(std::string_view text) {
  size_t ends = 0;
  while (ends < text.size() && (text[ends] == '\r' || text[ends] == '\n')) ++ends;
  return ends;
}

// Xmodem sends 128-byte blocks of 132 bytes and waits for a one-byte answer;
// Ymodem 1024-byte blocks of 1029 and a header block; ASCII the bytes alone.
constexpr long kXmodemData = 128;
constexpr long kXmodemBlock = 132 + 1;
constexpr long kYmodemData = 1024;
constexpr long kYmodemBlock = 1029 + 1;

long Blocks(long bytes, long data) {
  // Rounds up, so a part block counts whole: 129 bytes in blocks of 128 make (129 + 127) / 128 =
  // 2.
  return (bytes + data - 1) / data;
}

// For 1000 bytes, X counts 8 blocks of 133, or 1064 characters; Y counts one block and the header,
// 2 * 1030 = 2060.
Micros TransferTime(char letter, long bytes) {
  switch (letter) {
    case 'X':
      return CharTime(Blocks(bytes, kXmodemData) * kXmodemBlock);
    case 'Y':
      return CharTime((Blocks(bytes, kYmodemData) + 1) * kYmodemBlock);
    default:
      return CharTime(bytes);
  }
}

}  // namespace

// A call that is already up skips Dial, so no dialling time passes and no connect note is queued;
// the first question is out before the constructor ends.
Board::Board(Traits traits, Call call) : traits_(std::move(traits)) {
  if (call == Call::kAlreadyUp) {
    dialled_ = true;
    carrier_ = true;
    StartLogon();
  }
}

// ---- the clock ----

// A line typed ahead is read once the board asks for something.
Micros Board::TypedDue() const {
  if (typed_.empty()) return kNever;
  // A line typed at 5 s for a question asked at 8 s is due at 8 s. With no question open it falls
  // due at its own time, and RunEvent takes it off unanswered.
  return ask_ != Ask::kNone ? std::max(typed_.front().at, askedAt_) : typed_.front().at;
}

Micros Board::NextEvent() const {
  Micros next = TypedDue();
  if (ask_ != Ask::kNone) next = std::min(next, keyboardDeadline_);
  if (sending_.active) next = std::min(next, sending_.until);
  return std::min(next, hangUpAt_);
}

// Carries out one event per call, and the order of the tests settles ties: a line that comes
// exactly at the keyboard deadline still counts as an answer.
void Board::RunEvent() {
  const Micros when = NextEvent();
  now_ = std::max(now_, when);
  if (!typed_.empty() && when == TypedDue()) {
    // A copy, because the element is gone after pop_front while TakeLine still needs it.
    TypedLine line = typed_.front();
    typed_.pop_front();
    if (ask_ != Ask::kNone) {
      TakeLine(line);
    } else if (sending_.active) {
      Note(texts::kTypedIntoTransfer);
    }
    return;
  }
  if (when == hangUpAt_) {
    hangUpAt_ = kNever;
    HangUpNow(texts::kBoardHangsUp);
    return;
  }
  if (sending_.active && when == sending_.until) {
    // Cleared first, or the same timeout would be due again at the next look.
    sending_.active = false;
    Note(texts::kNoReceiver);
    EndTransfer(FileEnd::kNothing);
    return;
  }
  if (ask_ != Ask::kNone && when == keyboardDeadline_) HangUpNow(texts::kKeyboardTimeout);
}

void Board::HangUpNow(std::string_view note) {
  // pending_ is left alone, so the caller can still read what was sent before the line dropped;
  // the note queues up behind it.
  Note(note);
  carrier_ = false;
  facts_.boardHungUp = true;
  ask_ = Ask::kNone;
  keyboardDeadline_ = kNever;
}

void Board::AdvanceTo(Micros when) {
  while (NextEvent() <= when) RunEvent();
  // An event can bring on another one before `when`, so the loop asks NextEvent afresh each time;
  // only then does the clock go to `when` itself, and never back.
  now_ = std::max(now_, when);
}

// ---- output ----

void Board::Emit(std::string_view text) {
  Arrival arrival;
  arrival.text = std::string(text);
  arrival.shown = std::string(text);
  Transmit(std::move(arrival), static_cast<long>(text.size()));
}

std::string Board::Painted(std::string_view colour, std::string_view text) const {
  if (!graphics_) return std::string(text);
  // The line ends stay in front of the colour: "\r\nText" becomes the line ends, the colour, then
  // "Text".
  const size_t ends = LineEndsFirst(text);
  std::string painted(text.substr(0, ends));
  painted += colour;
  painted += text.substr(ends);
  return painted;
}

// The words in the question's colour, the minutes left that the command and
// More prompts begin with as a notice, and after the words the caller's own
// colour, for what is typed (the password's field is the caller's too).
std::string Board::Question(Ask kind, std::string_view prompt) const {
  if (!graphics_) return std::string(prompt);
  const size_t ends = LineEndsFirst(prompt);
  std::string painted(prompt.substr(0, ends));
  std::string_view words = prompt.substr(ends);
  std::string_view field;
  // The field is cut off here and put back last, behind the input colour, so the question's colour
  // ends before it.
  if (const size_t at = words.find(texts::kPasswordField); at != std::string_view::npos) {
    field = words.substr(at);
    words = words.substr(0, at);
  }
  if (kind == Ask::kCommand || kind == Ask::kMore) {
    const size_t counted = words.find(')');
    if (counted != std::string_view::npos) {
      painted += texts::colours::kNotice;
      painted += words.substr(0, counted + 1);
      words.remove_prefix(counted + 1);
    }
  }
  painted += texts::colours::kQuestion;
  painted += words;
  painted += texts::colours::kInput;
  painted += field;
  return painted;
}

// The arrival's text stays empty, so a wait cannot match anything in such a display; `bytes` still
// sets its time on the line.
void Board::Display(std::string_view what, long bytes) {
  Arrival arrival;
  arrival.kind = Arrival::kDisplay;
  arrival.shown = std::string(what) + " (" + std::to_string(bytes) + " bytes)";
  Transmit(std::move(arrival), bytes);
}

// A display file of the sysop's own that short wait texts may match in.
void Board::SysopDisplay(std::string_view what, long bytes) {
  if (!traits_.displayWords) {
    Display(what, bytes);
    return;
  }
  Arrival arrival;
  arrival.kind = Arrival::kDisplay;
  for (std::string_view word : texts::kDisplayWords) arrival.text += std::string(word) + "\r\n";
  arrival.shown = texts::Holding(what) + " (" + std::to_string(bytes) + " bytes)";
  // The time follows the size given, not the length of the few words sent for matching.
  Transmit(std::move(arrival), bytes);
}

void Board::Note(std::string_view note) {
  Arrival arrival;
  arrival.kind = Arrival::kNote;
  arrival.shown = std::string(note);
  // A note takes no time on the line and is queued even when the carrier is down. Placing it after
  // the output under way keeps pending_ in order of time, which its readers rely on as they look
  // at the front alone.
  arrival.at = std::max(now_, outputFree_);
  pending_.push_back(std::move(arrival));
}

std::string Board::EchoOf(Ask kind, std::string_view typed) {
  return kind == Ask::kPassword ? std::string(typed.size(), '.') : std::string(typed);
}

std::string Board::Echoed(std::string_view typed) const {
  return EchoOf(ask_, typed);
}

void Board::Echo(Ask kind, const std::string& typed) {
  Arrival arrival;
  arrival.kind = Arrival::kEcho;
  arrival.shown = EchoOf(kind, typed);
  // The line end goes to the waits but not into the shown form. A password of 6 characters echoes
  // as 6 dots and takes 8 bytes on the line.
  arrival.text = arrival.shown + "\r\n";
  const long bytes = static_cast<long>(arrival.text.size());
  Transmit(std::move(arrival), bytes);
}

// Bytes go out one after the other: a piece arrives when its last byte has.
void Board::Transmit(Arrival arrival, long bytes) {
  if (!carrier_) return;
  // With the line busy until 12 s, a piece that takes 1 s and is sent at 10 s arrives at 13 s.
  // With no carrier nothing is queued and the line's time stays put.
  outputFree_ = std::max(now_, outputFree_) + Pace(bytes);
  arrival.at = outputFree_;
  pending_.push_back(std::move(arrival));
}

// ---- the caller's side ----

void Board::Dial(std::string_view) {
  if (carrier_) return;
  // Dialling costs its time even when the call is then not taken.
  now_ += kDialTime;
  if (dialled_) return;  // the model takes one call
  dialled_ = true;
  carrier_ = true;
  connectedAt_ = now_;
  outputFree_ = now_;
  Note(texts::kConnected);
  StartLogon();
}

void Board::HangUp() {
  if (!carrier_) return;
  // What was due by now happens first; after that, pieces still on their way are thrown away from
  // the back of the queue, where the latest ones are.
  AdvanceTo(now_);
  while (!pending_.empty() && pending_.back().at > now_) pending_.pop_back();
  outputFree_ = now_;
  carrier_ = false;
  facts_.callerHungUp = true;
  // Must come before ask_ is cleared, which is what tells that a question was open.
  if (ask_ != Ask::kNone) facts_.askingAtHangUp = WithoutTrailingBlank(askText_);
  ask_ = Ask::kNone;
  sending_.active = false;
  hangUpAt_ = kNever;
  keyboardDeadline_ = kNever;
  typed_.clear();
}

void Board::Send(std::string_view bytes) {
  for (char c : bytes) {
    // Each character takes its own time, and the board's events run in between, so a question may
    // open or the line may drop halfway through `bytes`. Characters sent after that are lost but
    // still take time.
    Micros at = now_ + Pace(1);
    AdvanceTo(at);
    if (!carrier_) continue;
    // Each key restarts the wait for input. The later time is kept, since a prompt still being
    // sent may have a deadline beyond this one.
    if (ask_ != Ask::kNone) keyboardDeadline_ = std::max(keyboardDeadline_, at + kKeyboardTimeout);
    // Notes each script line that typed a part of this input line, with repeats in a row kept
    // once.
    if (partialBy_.empty() || partialBy_.back() != typingLine_) partialBy_.push_back(typingLine_);
    if (c == '\r') {
      // The board gets nothing before the CR: until then the characters gather in partial_.
      typed_.push_back({partial_, at, typingLine_, std::move(partialBy_)});
      partial_.clear();
      // A vector that has been moved from may hold anything, so it is emptied before the next
      // line.
      partialBy_.clear();
    } else if (partial_.size() < kInputField) {
      // Past kInputField characters the rest of the line is dropped.
      partial_ += c;
    }
  }
  // A line whose CR came last was queued after the loop had already advanced to that moment; this
  // lets the board answer it now.
  AdvanceTo(now_);
}

// Takes output and events strictly by time, up to the deadline. Output wins a tie, so text that
// arrives just as the line drops is still delivered first.
std::optional<Arrival> Board::Receive(Micros deadline) {
  for (;;) {
    Micros next = NextEvent();
    if (!pending_.empty() && pending_.front().at <= deadline && pending_.front().at <= next) {
      Arrival arrival = std::move(pending_.front());
      pending_.pop_front();
      now_ = std::max(now_, arrival.at);
      // Fed on arrival and not when queued, so the wait's view never runs ahead of the caller's.
      SeenByTheWait(shownText_.Feed(arrival.text));
      return arrival;
    }
    if (next <= deadline) {
      RunEvent();
      // The event may have brought the board back to its command prompt, where the text waited for
      // can be the sysop's.
      SysopPromptIfAwaited();
      continue;
    }
    now_ = std::max(now_, deadline);
    return std::nullopt;
  }
}

TransferResult Board::ReceiveFile(const lines::ProtocolCode& protocol, std::string_view file,
                            std::vector<Arrival>& taken) {
  const Micros givesUp = now_ + kReceiverWaits;
  for (;;) {
    // The receiver takes whatever its protocol brings: Xmodem and ASCII
    // carry no name, so the file is saved under the script's; Ymodem's
    // sender names it.
    if (sending_.active && sending_.letter == protocol.letter) {
      // Copied now, because EndTransfer may already start the next file and overwrite sending_.
      const std::string sent = sending_.file;
      const std::string savedAs = protocol.letter == 'Y' ? sent : std::string(file);
      // The transfer cannot begin before the board's own announcement is out, which is the time
      // kept in `from`.
      const Micros start = std::max(now_, sending_.from);
      while (!pending_.empty() && pending_.front().at <= start) {
        taken.push_back(std::move(pending_.front()));
        pending_.pop_front();
      }
      now_ = start;
      Note(texts::Transferring(sending_.file, protocol.name, kFileBytes));
      // Note has just queued its piece last; it is moved to `taken` at once so that it stands with
      // this transfer and is not left for a later Receive.
      taken.push_back(std::move(pending_.back()));
      pending_.pop_back();
      now_ = start + TransferTime(protocol.letter, kFileBytes);
      // The file held the line until now, so nothing said after it may arrive earlier.
      outputFree_ = std::max(outputFree_, now_);
      // Must come before EndTransfer, which sets it again when another file follows.
      sending_.active = false;
      facts_.sent.push_back(sent);
      EndTransfer(FileEnd::kWhole);
      return {true, kFileBytes, "", {{savedAs, kFileBytes, protocol.letter == 'Y'}}};
    }
    Micros next = NextEvent();
    if (!pending_.empty() && pending_.front().at <= givesUp && pending_.front().at <= next) {
      now_ = std::max(now_, pending_.front().at);
      taken.push_back(std::move(pending_.front()));
      pending_.pop_front();
      continue;
    }
    // The board's own wait may run out here. When it offers another protocol than the receiver's,
    // the loop goes on until one side gives up.
    if (next <= givesUp) {
      RunEvent();
      continue;
    }
    now_ = std::max(now_, givesUp);
    return {false, 0,
            "the board did not start sending it with " + std::string(protocol.name) + " within " +
                std::to_string(
                    std::chrono::duration_cast<std::chrono::seconds>(kReceiverWaits).count()) +
                " s"};
  }
}

// What the board has already begun to show goes out now too.
void Board::Unpaced() {
  paced_ = false;
  // Cutting each time down to now_ keeps the queue in order, as no piece overtakes another.
  for (Arrival& arrival : pending_) arrival.at = std::min(arrival.at, now_);
  outputFree_ = std::min(outputFree_, now_);
}

// Tells which file the board waits to send; Delivered then reports how that ended. Unlike
// ReceiveFile, neither adds a transfer time to the clock.
std::optional<Board::SendRequest> Board::FileOffered() const {
  if (!sending_.active || !carrier_) return std::nullopt;
  return SendRequest{sending_.file, sending_.letter};
}

void Board::Delivered(FileEnd end) {
  if (!sending_.active) return;
  sending_.active = false;
  if (end == FileEnd::kWhole) facts_.sent.push_back(sending_.file);
  EndTransfer(end);
}

std::string Board::Asking() const {
  // The order matters: facts_.loggedOff stays set after the line has dropped, so the carrier is
  // looked at first.
  if (!carrier_) return "the line was down";
  if (ask_ != Ask::kNone) return "the board was asking \"" + WithoutTrailingBlank(askText_) + "\"";
  if (sending_.active) {
    const lines::ProtocolCode* protocol = lines::ProtocolLettered(sending_.letter);
    return "the board was waiting to send " + sending_.file + " with " +
           std::string(protocol != nullptr ? protocol->name : "its protocol");
  }
  if (facts_.loggedOff) return "the board was logging the caller off";
  return "the board was asking nothing";
}

// ---- prompts and answers ----

void Board::AskFor(Ask kind, std::string_view prompt) {
  // A stacked word answers without the prompt being sent, and the missing time tells the record
  // so. The handler may call AskFor again; each round uses up at least one word, so the chain ends
  // at the latest with an empty stack.
  if (std::optional<std::string> answer = Stacked()) {
    Answer(kind, *answer, prompt, std::nullopt);
    return;
  }
  PutQuestion(kind, prompt);
}

void Board::PutQuestion(Ask kind, std::string_view prompt) {
  ask_ = kind;
  askText_ = std::string(prompt);
  askedAt_ = now_;
  Emit(Question(kind, prompt));
  // Read after Emit, when outputFree_ is the arrival of the prompt's last byte; the caller's time
  // to answer counts from there and not from askedAt_.
  askShownAt_ = outputFree_;
  keyboardDeadline_ = outputFree_ + kKeyboardTimeout;
}

std::optional<std::string> Board::Stacked() {
  if (stacked_.empty()) return std::nullopt;
  std::string answer = stacked_.front();
  stacked_.pop_front();
  return answer;
}

bool Board::TakeStackedFlag(std::string_view flag) {
  // Looks through the whole stack and not just its front: from "NS Q" the flag Q is taken and NS
  // stays. `flag` must be in upper case, as the tokens are raised to it.
  auto found = std::find_if(stacked_.begin(), stacked_.end(),
                            [&](const std::string& token) { return Upper(token) == flag; });
  if (found == stacked_.end()) return false;
  stacked_.erase(found);
  return true;
}

void Board::TakeLine(const TypedLine& line) {
  const Ask kind = ask_;
  // The question is closed before its answer is handled. Closing it afterwards would wipe out the
  // next question, which the handler opens.
  ask_ = Ask::kNone;
  keyboardDeadline_ = kNever;
  now_ = std::max(now_, std::max(line.at, askedAt_));
  Echo(kind, line.text);
  answerEchoedAt_ = carrier_ ? std::optional<Micros>(outputFree_) : std::nullopt;
  std::vector<std::string> tokens = Tokens(line.text);
  std::string answer = tokens.empty() ? "" : tokens.front();
  // From "D ONE.ZIP TWO.ZIP" the D answers this question, and the two names wait for the questions
  // after it.
  if (!tokens.empty()) stacked_.insert(stacked_.begin(), tokens.begin() + 1, tokens.end());
  // These stay set until the next typed line, so answers from the stack are recorded under the
  // line that typed them.
  answerLine_ = line.line;
  answerTypedBy_ = line.typedBy;
  Answer(kind, answer, askText_, askShownAt_);
}

void Board::Answer(Ask kind, const std::string& answer, std::string_view prompt,
                   std::optional<Micros> shownAt) {
  Handler handler = HandlerFor(kind);
  if (handler == nullptr) return;
  // Must run before the handler: `prompt` may point into askText_, which the next question
  // overwrites.
  Record(kind, answer, prompt, shownAt);
  (this->*handler)(Reply{answer, Upper(answer)});
}

// The record the report checks the script against: which line's answer
// the board took for each prompt.
void Board::Record(Ask kind, const std::string& answer, std::string_view prompt,
                   std::optional<Micros> shownAt) {
  Taken taken;
  // The password field's brackets and cursor move are no part of the question.
  taken.prompt = WithoutTrailingBlank(prompt.substr(0, prompt.find(texts::kPasswordField)));
  taken.field = kind == Ask::kFirstName  ? "first name"
                : kind == Ask::kLastName ? "last name"
                : kind == Ask::kPassword ? "password"
                                         : "";
  taken.answer = answer;
  taken.line = answerLine_;
  taken.typedBy = answerTypedBy_;
  taken.echoedAt = answerEchoedAt_;
  taken.at = now_;
  taken.shownAt = shownAt;
  taken.sysops = kind == Ask::kSysop;
  facts_.taken.push_back(std::move(taken));
}

Board::Handler Board::HandlerFor(Ask kind) {
  switch (kind) {
    // Answer does nothing on this null, so an answer with no question open is neither recorded nor
    // handled.
    case Ask::kNone:
      return nullptr;
    case Ask::kLanguage:
      return &Board::AnswerLanguage;
    case Ask::kGraphics:
      return &Board::AnswerGraphics;
    case Ask::kFirstName:
      return &Board::AnswerFirstName;
    case Ask::kLastName:
      return &Board::AnswerLastName;
    case Ask::kNameConfirm:
      return &Board::AnswerNameConfirm;
    case Ask::kPassword:
      return &Board::AnswerPassword;
    case Ask::kLogonPause:
      return &Board::AnswerLogonPause;
    case Ask::kMail:
      return &Board::AnswerMail;
    case Ask::kMailPause:
      return &Board::AnswerMailPause;
    case Ask::kCommand:
      return &Board::AnswerCommand;
    case Ask::kSysop:
      return &Board::AnswerSysop;
    case Ask::kDate:
      return &Board::AnswerDate;
    case Ask::kDirectory:
      return &Board::AnswerDirectory;
    case Ask::kMore:
      return &Board::AnswerMore;
    case Ask::kDownloadName:
      return &Board::AnswerDownloadName;
    case Ask::kProtocol:
      return &Board::AnswerProtocol;
    case Ask::kDownloadGo:
      return &Board::AnswerDownloadGo;
    case Ask::kDownloadPause:
      return &Board::AnswerDownloadPause;
    case Ask::kLogoff:
      return &Board::AnswerLogoff;
  }
  return nullptr;
}

// ---- the log-on ----

void Board::AnswerLanguage(const Reply&) {
  AskFor(Ask::kGraphics, texts::kGraphicsPrompt);
}

void Board::AnswerGraphics(const Reply& reply) {
  graphics_ = reply.upper == "Y";
  // Both flags are taken off before the name is asked for, or a stacked Q would be read as the
  // first name.
  quick_ = TakeStackedFlag("Q");
  skipNews_ = TakeStackedFlag("NS");
  if (!quick_ && graphics_ && !welcomeScreen_.empty()) {
    Emit(welcomeScreen_);
  } else if (!quick_) {
    Display(texts::kWelcomeFile, kWelcomeBytes);
  }
  AskFor(Ask::kFirstName, texts::kFirstNamePrompt);
}

void Board::AnswerFirstName(const Reply& reply) {
  // An empty name asks again, since Enter alone must not log anyone on without one.
  if (reply.upper.empty()) {
    AskFor(Ask::kFirstName, texts::kFirstNamePrompt);
    return;
  }
  facts_.firstName = reply.upper;
  AskFor(Ask::kLastName, texts::kLastNamePrompt);
}

void Board::AnswerLastName(const Reply& reply) {
  if (reply.upper.empty()) {
    AskFor(Ask::kLastName, texts::kLastNamePrompt);
    return;
  }
  facts_.lastName = reply.upper;
  if (traits_.nameConfirm) {
    AskFor(Ask::kNameConfirm, "\r\n" + std::string(texts::kNameConfirmPrompt));
    return;
  }
  AskPassword();
}

// Y takes the names; N asks for them again. The question shows no default,
// so Enter alone answers nothing.
void Board::AnswerNameConfirm(const Reply& reply) {
  if (reply.upper == "Y") {
    AskPassword();
  } else if (reply.upper == "N") {
    AskFor(Ask::kFirstName, texts::kFirstNamePrompt);
  } else {
    AskFor(Ask::kNameConfirm, texts::kNameConfirmPrompt);
  }
}

void Board::AskPassword() {
  AskFor(Ask::kPassword,
         graphics_ ? std::string(texts::kPasswordPrompt) + std::string(texts::kPasswordField)
                   : std::string(texts::kPasswordPrompt));
}

void Board::AnswerPassword(const Reply& reply) {
  // The text as typed is used here, not its upper-case form, so the password keeps its case.
  if (reply.text.empty()) {
    AskFor(Ask::kPassword, texts::kPasswordPrompt);
    return;
  }
  // The model cannot know the caller's password: it takes any.
  facts_.password = reply.text;
  facts_.loggedOn = true;
  AfterPassword();
}

void Board::AnswerLogonPause(const Reply&) {
  MailQuestion();
}

void Board::AnswerMail(const Reply& reply) {
  if (reply.upper == "N") {
    CommandPrompt();
    return;
  }
  // Enter alone counts as Y; other words ask again.
  if (!reply.upper.empty() && reply.upper != "Y") {
    AskFor(Ask::kMail, texts::kMailScanPrompt);
    return;
  }
  facts_.mailScanned = true;
  Say(texts::colours::kHeading, "\r\n" + std::string(texts::kMailScanning) + "\r\n");
  Say(texts::colours::kNotice, std::string(texts::kMailAborts) + "\r\n");
  SysopDisplay(texts::kConferenceTable, kConferenceBytes);
  if (traits_.mailPause) {
    AskFor(Ask::kMailPause, texts::kPressEnter);
  } else {
    CommandPrompt();
  }
}

void Board::AnswerMailPause(const Reply&) {
  CommandPrompt();
}

// ---- the commands ----

void Board::AnswerCommand(const Reply& reply) {
  if (reply.upper == "N") {
    StartListing();
  } else if (reply.upper == "D") {
    StartDownload(std::nullopt);
  } else if (reply.upper == "G") {
    Goodbye();
  } else if (reply.upper == "BYE") {
    Logoff();
  } else {
    // An unknown word leads back to the prompt, which takes the next stacked word as a command:
    // after an unknown word followed by N, the listing still starts.
    CommandPrompt();
  }
}

// Whatever the sysop's prompt was for, the board is back at its commands.
void Board::AnswerSysop(const Reply&) {
  CommandPrompt();
}

void Board::AnswerDate(const Reply& reply) {
  // Enter alone is accepted as well as a date. The directory is already known when StartListing
  // took it from the front of the stack, and is then not asked for.
  if (!reply.upper.empty() && !IsDate(reply.upper)) {
    AskFor(Ask::kDate, texts::kDatePrompt);
  } else if (!directory_.empty()) {
    ListPage();
  } else {
    AskDirectory();
  }
}

void Board::AnswerDirectory(const Reply& reply) {
  if (reply.upper.empty()) {
    CommandDone();
  } else if (IsDirectory(reply.upper)) {
    directory_ = reply.upper;
    ListPage();
  } else {
    AskDirectory();
  }
}

void Board::AnswerMore(const Reply& reply) {
  if (reply.upper == "N") {
    CommandDone();
  } else if (reply.upper.empty() || reply.upper == "Y" || reply.upper == "NS") {
    // Once given, NS holds for the rest of the listing.
    nonstop_ = nonstop_ || reply.upper == "NS";
    ListPage();
  } else {
    AskFor(Ask::kMore, texts::MorePrompt(MinutesLeft()));
  }
}

void Board::AnswerDownloadName(const Reply& reply) {
  if (reply.upper.empty()) {
    CommandDone();
  } else {
    StartDownload(reply.upper);
  }
}

void Board::AnswerProtocol(const Reply& reply) {
  if (reply.upper.empty() || reply.upper == "N") {
    CommandDone();
  } else if (reply.upper.size() == 1 && lines::ProtocolLettered(reply.upper[0]) != nullptr) {
    // CheckRequest finds the letter set this time and moves on to the step after the protocol.
    letter_ = reply.upper[0];
    CheckRequest();
  } else {
    AskFor(Ask::kProtocol, texts::kProtocolPrompt);
  }
}

void Board::AnswerDownloadGo(const Reply& reply) {
  if (reply.upper == "A") {
    CommandDone();
  } else if (reply.upper.empty() || reply.upper == "G") {
    // G adds the log-off after the transfer; Enter leaves a BYE given earlier in force.
    goodbyeAfter_ = goodbyeAfter_ || reply.upper == "G";
    StartSending();
  } else {
    AskFor(Ask::kDownloadGo, texts::kDownloadGoPrompt);
  }
}

void Board::AnswerDownloadPause(const Reply&) {
  CommandDone();
}

void Board::AnswerLogoff(const Reply& reply) {
  if (reply.upper.empty() || reply.upper == "Y") {
    Logoff();
  } else {
    CommandPrompt();
  }
}

// ---- the call in order ----

void Board::StartLogon() {
  if (traits_.languages >= 2) {
    std::string list = "\r\n" + std::string(texts::kLanguagesHeading) + "\r\n";
    // Ends at the last name there is, so a larger count in the traits does not read past the
    // table.
    for (int i = 0; i < traits_.languages && i < static_cast<int>(std::size(texts::kLanguageNames));
         ++i) {
      list += std::to_string(i + 1) + " - " + std::string(texts::kLanguageNames[i]) + "\r\n";
    }
    Emit(list);
    AskFor(Ask::kLanguage, texts::kLanguagePrompt);
    return;
  }
  AskFor(Ask::kGraphics, texts::kGraphicsPrompt);
}

void Board::AfterPassword() {
  // NS skips the news alone; the log-on file below depends on the traits.
  if (!skipNews_) SysopDisplay(texts::kNewsFile, kNewsBytes);
  if (traits_.logonPause) {
    SysopDisplay(texts::kLogonFile, kLogonFileBytes);
    AskFor(Ask::kLogonPause, texts::kPressEnter);
    return;
  }
  MailQuestion();
}

void Board::MailQuestion() {
  Say(texts::colours::kHeading, "\r\n" + std::string(texts::kBulletinScan) + "\r\n");
  AskFor(Ask::kMail, texts::kMailScanPrompt);
}

int Board::MinutesUsed() const {
  // A minute begun counts whole: 0 seconds make 1 minute used, 61 seconds make 2.
  return static_cast<int>((now_ - connectedAt_) / std::chrono::minutes(1)) + 1;
}
int Board::MinutesLeft() const {
  return std::max(0, kSessionMinutes - MinutesUsed());
}

void Board::CommandPrompt() {
  AskFor(Ask::kCommand, "\r\n" + texts::CommandPrompt(MinutesLeft()));
}

void Board::CommandDone() {
  CommandPrompt();
}

// ---- the sysop's own prompts ----

// The model cannot know the sysop's own menus and questions; the script's
// waits tell them. A board of this family runs them from its command
// prompt: where the script waits there for a text that nothing on its way
// holds, not even the echo of what was typed, that text is the sysop's
// prompt, and it comes now. Nowhere else does the model show one, and on
// a board set up otherwise than the script's own, only for the waits that
// met one there: a wait meant for the board's own prompt stays that.
void Board::WaitBegins(int scriptLine, std::string_view text, std::string_view seen) {
  // The wait before this one ends here even if the new line is none of the sysop's, so no prompt
  // comes for a text nobody waits for.
  awaited_.reset();
  if (!sysopPromptsAnywhere_ && std::find(traits_.sysopWaits.begin(), traits_.sysopWaits.end(),
                                          scriptLine) == traits_.sysopWaits.end()) {
    return;
  }
  awaited_ = std::string(text);
  awaitedBy_ = scriptLine;
  awaitedCame_ = false;
  awaitedTail_.clear();
  // Starts from what the caller has already seen, as the text may have come before the wait or
  // begun in it.
  SeenByTheWait(seen);
  // The board may be standing at its command prompt with no event due soon, so this cannot be left
  // to the next one.
  SysopPromptIfAwaited();
}

void Board::SeenByTheWait(std::string_view text) {
  if (!awaited_ || awaitedCame_) return;
  awaitedTail_ += text;
  // An empty text is found at once, so the size less one below is never taken from 0.
  if (awaitedTail_.find(*awaited_) != std::string::npos) {
    awaitedCame_ = true;
    awaitedTail_.clear();
    return;
  }
  // Only the end of what came can still begin the text.
  const size_t keep = awaited_->size() - 1;
  // For "Menu:" the last 4 characters are kept: with "Me" come and "nu:" following, the two halves
  // still meet.
  if (awaitedTail_.size() > keep) awaitedTail_.erase(0, awaitedTail_.size() - keep);
}

void Board::SysopPromptIfAwaited() {
  if (!awaited_ || awaitedCame_ || !carrier_) return;
  // From a question of another kind the board still goes its own way, so nothing is made up there.
  if (ask_ != Ask::kCommand && ask_ != Ask::kSysop) return;
  // A line still unread, a transfer or a coming hang-up may bring more text, so it is too early to
  // say that the awaited text will not come.
  if (!typed_.empty() || sending_.active || hangUpAt_ != kNever) return;
  // What is on its way, as the caller's screen will show it.
  ansi::ShownText screen = shownText_;
  // Begins with the tail, since the text may start in what has come and end in what is queued. The
  // feed goes to a copy, so looking ahead leaves shownText_ as it was.
  std::string coming = awaitedTail_;
  for (const Arrival& arrival : pending_) coming += screen.Feed(arrival.text);
  if (coming.find(*awaited_) != std::string::npos) return;
  facts_.sysopWaits.push_back({awaitedBy_, now_});
  // Takes the place of the question that was open: the next line typed answers this one, and
  // AnswerSysop returns to the command prompt.
  PutQuestion(Ask::kSysop, "\r\n" + *awaited_);
}

void Board::StartListing() {
  // Taken out before the date is asked for, or a stacked NS would be read as the date.
  nonstop_ = TakeStackedFlag("NS");
  directory_.clear();
  listedFiles_ = 0;
  // Where the board takes the directory first, a directory before the date
  // is taken as the directory.
  if (traits_.dirFirst && !stacked_.empty() && IsDirectory(stacked_.front()) &&
      !IsDate(stacked_.front())) {
    // A word that also reads as a date is left on the stack for the date question.
    directory_ = Upper(stacked_.front());
    stacked_.pop_front();
  }
  AskFor(Ask::kDate, texts::kDatePrompt);
}

void Board::AskDirectory() {
  AskFor(Ask::kDirectory, texts::kDirectoryPrompt);
}

void Board::ListPage() {
  // Further pages of the same listing have files behind them already, so the directory is recorded
  // once.
  if (listedFiles_ == 0) facts_.listed.push_back(directory_);
  int remaining = traits_.newFiles - listedFiles_;
  int page = nonstop_ ? remaining : std::min(remaining, kPageFiles);
  // With no new files the page is 0 but still costs one line of 60 bytes; 50 files nonstop cost
  // 3000.
  Display(texts::Listing(page, directory_), std::max(1, page) * kListingLineBytes);
  listedFiles_ += page;
  if (listedFiles_ < traits_.newFiles) {
    AskFor(Ask::kMore, texts::MorePrompt(MinutesLeft()));
    return;
  }
  CommandDone();
}

void Board::StartDownload(std::optional<std::string> firstName) {
  downloads_.clear();
  letter_ = 0;
  goodbyeAfter_ = false;
  if (firstName) downloads_.push_back(*firstName);
  // File names, then a protocol letter, then BYE.
  while (!stacked_.empty()) {
    std::string token = Upper(stacked_.front());
    // Stops without taking the word. With X as a protocol letter, "ONE.ZIP TWO.ZIP X BYE" gives
    // two files, then the letter, then the log-off.
    if (token == "BYE" || (token.size() == 1 && lines::ProtocolLettered(token[0]) != nullptr)) break;
    downloads_.push_back(token);
    stacked_.pop_front();
  }
  // The loop stopped at BYE or at a protocol's letter, so a single character here is a known
  // letter.
  if (!stacked_.empty() && Upper(stacked_.front()).size() == 1) {
    letter_ = Upper(stacked_.front())[0];
    stacked_.pop_front();
  }
  if (!stacked_.empty() && Upper(stacked_.front()) == "BYE") {
    goodbyeAfter_ = true;
    stacked_.pop_front();
  }
  if (downloads_.empty()) {
    AskFor(Ask::kDownloadName, texts::kDownloadNamePrompt);
    return;
  }
  Say(texts::colours::kNotice, "\r\n" + texts::Checking(facts_.firstName) + "\r\n");
  CheckRequest();
}

void Board::CheckRequest() {
  // 0 means that no protocol was given yet. AnswerProtocol comes back here once it has one.
  if (letter_ == 0) {
    AskFor(Ask::kProtocol, texts::kProtocolPrompt);
    return;
  }
  if (traits_.downloadPrompt == DownloadPrompt::kBefore) {
    AskFor(Ask::kDownloadGo, texts::kDownloadGoPrompt);
    return;
  }
  StartSending();
}

void Board::StartSending() {
  Say(texts::colours::kNotice, "\r\n" + std::string(texts::kSending) + "\r\n");
  sending_.active = true;
  // Needs at least one name in downloads_: StartDownload sees to that for the first file and
  // EndTransfer for those after it.
  sending_.file = downloads_.front();
  sending_.letter = letter_;
  // Read after the announcement was queued, so both the earliest start and the board's patience
  // count from its last byte.
  sending_.from = outputFree_;
  sending_.until = outputFree_ + kSenderWaits;
}

void Board::EndTransfer(FileEnd end) {
  const bool whole = end == FileEnd::kWhole;
  // The file leaves the list whether it went or not, so the front is the next one to send.
  if (!downloads_.empty()) downloads_.pop_front();
  if (whole) {
    Say(texts::colours::kNotice, "\r\n" + texts::TransferSuccessful(facts_.firstName) + "\r\n");
  }
  if (whole && !downloads_.empty()) {
    StartSending();
    return;
  }
  // A failed file takes those after it along: of two names, the second is sent only if the first
  // arrived whole.
  downloads_.clear();
  // The log-off asked for with BYE or G happens even after a failed transfer, and without the
  // pause.
  if (goodbyeAfter_) {
    Logoff();
  } else if (whole && traits_.downloadPrompt == DownloadPrompt::kAfter) {
    AskFor(Ask::kDownloadPause, texts::kPressEnter);
  } else {
    CommandDone();
  }
}

void Board::Goodbye() {
  // "G Y" answers the warning in advance; the Y is taken off here, whether or not this board would
  // have asked.
  if (!stacked_.empty() && Upper(stacked_.front()) == "Y") {
    stacked_.pop_front();
    Logoff();
  } else if (traits_.logoffWarning) {
    AskFor(Ask::kLogoff, "\r\n" + std::string(texts::kLogoffPrompt));
  } else {
    Logoff();
  }
}

void Board::Logoff() {
  facts_.loggedOff = true;
  // Words left on the stack must not answer anything once the call is ending.
  stacked_.clear();
  ask_ = Ask::kNone;
  keyboardDeadline_ = kNever;
  Say(texts::colours::kNotice, "\r\n" + texts::MinutesUsed(MinutesUsed()) + "\r\n");
  // The caller's screen is left in its plain colours.
  Say(texts::colours::kNotice,
      texts::ThanksForCalling(facts_.firstName) + "\r\n" + Painted(texts::colours::kPlain, ""));
  // Set after the farewell is queued, so the line drops when its last byte has arrived and not
  // before.
  hangUpAt_ = outputFree_;
}

}  // namespace lw::board
