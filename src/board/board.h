#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ansi/emulator.h"
#include "run/line.h"
#include "board/traits.h"

// A board of the PCBoard family as a small state machine: the log-on, the
// mail scan and the N, D and G commands with their prompts, driven by what
// the caller types, at 2,400 bit/s on the call's virtual clock.
namespace lw::board {

// The line the board is, in the script language's terms.
using run::Arrival;
using run::Line;
using run::Micros;
using run::TransferResult;

// What a line of `count` bytes costs at 2,400 bit/s (ten bits a byte).
constexpr Micros CharTime(long count) {
  return Micros(count * 25000 / 6);
}

class Board : public Line {
 public:
  // Whether the line is up before the script runs: a script that never
  // dials was started by hand on a call already made.
  enum class Call { kStartsAtDial, kAlreadyUp };
  Board(Traits traits, Call call);

  // One answer the board took, and the script line that typed it.
  struct Taken {
    std::string prompt;  // as the report quotes it
    std::string field;   // "first name", "last name", "password"; empty for the others
    std::string answer;  // as typed; empty for Enter alone
    int line = 0;        // the script line whose send ended the typed line
    // Every script line whose send typed a part of that line, in order: a
    // line typed without its Enter is ended by a later one.
    std::vector<int> typedBy;
    Micros at{0};  // when the board took it
    // When the prompt had arrived in full; none when a stacked answer took it unasked.
    std::optional<Micros> shownAt;
    // When the echo of the typed line it came from had arrived; none when
    // nothing was echoed.
    std::optional<Micros> echoedAt;
    bool sysops = false;  // the sysop's own prompt took it
  };

  // What the caller got done, as the board saw it.
  struct Facts {
    bool loggedOn = false;
    std::string firstName;
    std::string lastName;
    std::string password;
    bool mailScanned = false;
    std::vector<std::string> listed;  // directories listed
    std::vector<std::string> sent;    // files sent whole
    bool loggedOff = false;           // by G or BYE
    bool boardHungUp = false;
    bool callerHungUp = false;
    std::string askingAtHangUp;  // what the board was asking when the caller hung up
    std::vector<Taken> taken;    // every answer, in the order the board took them
    // The waits a sysop's prompt met: the script's line, and when.
    struct SysopWait {
      int line = 0;
      Micros at{0};
    };
    std::vector<SysopWait> sysopWaits;
  };
  const Facts& facts() const { return facts_; }

  static constexpr long kFileBytes = 61440;  // every file the board is asked for
  static constexpr Micros kDialTime = std::chrono::seconds(20);
  static constexpr Micros kKeyboardTimeout = std::chrono::minutes(5);
  static constexpr Micros kSenderWaits = std::chrono::seconds(90);
  static constexpr Micros kReceiverWaits = std::chrono::seconds(60);
  static constexpr int kPageFiles = 20;
  static constexpr size_t kInputField = 255;  // a line the board reads takes no more
  static constexpr int kSessionMinutes = 60;  // a caller's time on the board a day

  // Line
  Micros Now() const override { return now_; }
  bool Carrier() const override { return carrier_; }
  void Dial(std::string_view entry) override;
  void HangUp() override;
  void Send(std::string_view bytes) override;
  void TypedBy(int scriptLine) override { typingLine_ = scriptLine; }
  void WaitBegins(int scriptLine, std::string_view text, std::string_view seen) override;
  void WaitEnds() override { awaited_.reset(); }
  std::optional<Arrival> Receive(Micros deadline) override;
  TransferResult ReceiveFile(const lines::ProtocolCode& protocol, std::string_view file,
                       std::vector<Arrival>& taken) override;
  std::string Asking() const override;

  // Shows a sysop's prompt for any wait at the command prompt that nothing
  // else would meet, not only for the traits' `sysopWaits`: the script's
  // own board, played once to learn which of its waits those are.
  void ShowsSysopPromptsAnywhere() { sysopPromptsAnywhere_ = true; }

  // The welcome screen of this board's own sysop, for callers with graphics:
  // sent as it stands in place of the one the model only names.
  void UsesWelcomeScreen(std::string screen) { welcomeScreen_ = std::move(screen); }

  // The board served over a real connection: on the real clock, as fast as
  // the connection goes, with its files sent by a real sender.
  void Unpaced();
  // A file the board has begun to send and waits for a receiver for.
  struct SendRequest {
    std::string file;
    char letter = 'X';
  };
  std::optional<SendRequest> FileOffered() const;
  // How a transfer ended: the file whole, or nothing of it.
  enum class FileEnd { kWhole, kNothing };
  // The real sender has ended: the board goes on as after its own transfer.
  void Delivered(FileEnd end);
  // What the board echoes of `typed` at the prompt it is asking now.
  std::string Echoed(std::string_view typed) const;
  // When the board next moves by itself (a time-out, a hang-up).
  Micros NextDue() const { return NextEvent(); }

 private:
  enum class Ask {
    kNone,
    kLanguage,
    kGraphics,
    kFirstName,
    kLastName,
    kNameConfirm,
    kPassword,
    kLogonPause,
    kMail,
    kMailPause,
    kCommand,
    kSysop,  // the sysop's own prompt, which the script waits for
    kDate,
    kDirectory,
    kMore,
    kDownloadName,
    kProtocol,
    kDownloadGo,
    kDownloadPause,
    kLogoff,
  };
  struct TypedLine {
    std::string text;
    Micros at;
    int line;  // the script line whose Enter ended it
    std::vector<int> typedBy;
  };
  // One typed line as the prompt's handler reads it.
  struct Reply {
    std::string text;   // as typed, the first answer of the line
    std::string upper;  // as the board compares it
  };
  using Handler = void (Board::*)(const Reply&);
  static Handler HandlerFor(Ask kind);

  struct Sending {
    bool active = false;
    std::string file;
    char letter = 'X';
    Micros from{0};
    Micros until{0};
  };
  static constexpr Micros kNever = Micros::max();

  // The clock and the events that move the board on by themselves.
  Micros TypedDue() const;
  Micros NextEvent() const;
  void RunEvent();
  void AdvanceTo(Micros when);

  void Emit(std::string_view text);
  // With graphics on, `text` in `colour` (after the line ends it starts with).
  std::string Painted(std::string_view colour, std::string_view text) const;
  void Say(std::string_view colour, std::string_view text) { Emit(Painted(colour, text)); }
  // A prompt as the board sends it, in its colours when graphics are on.
  std::string Question(Ask kind, std::string_view prompt) const;
  void Display(std::string_view what, long bytes);
  void SysopDisplay(std::string_view what, long bytes);
  void Note(std::string_view note);
  static std::string EchoOf(Ask kind, std::string_view typed);
  void Echo(Ask kind, const std::string& typed);
  void Transmit(Arrival arrival, long bytes);

  void AskFor(Ask kind, std::string_view prompt);
  void PutQuestion(Ask kind, std::string_view prompt);
  void TakeLine(const TypedLine& line);
  void Answer(Ask kind, const std::string& answer, std::string_view prompt,
              std::optional<Micros> shownAt);
  void Record(Ask kind, const std::string& answer, std::string_view prompt,
              std::optional<Micros> shownAt);

  // One handler a prompt: what the board does with the answer it took.
  void AnswerLanguage(const Reply& reply);
  void AnswerGraphics(const Reply& reply);
  void AnswerFirstName(const Reply& reply);
  void AnswerLastName(const Reply& reply);
  void AnswerNameConfirm(const Reply& reply);
  void AnswerPassword(const Reply& reply);
  void AnswerLogonPause(const Reply& reply);
  void AnswerMail(const Reply& reply);
  void AnswerMailPause(const Reply& reply);
  void AnswerCommand(const Reply& reply);
  void AnswerSysop(const Reply& reply);
  void AnswerDate(const Reply& reply);
  void AnswerDirectory(const Reply& reply);
  void AnswerMore(const Reply& reply);
  void AnswerDownloadName(const Reply& reply);
  void AnswerProtocol(const Reply& reply);
  void AnswerDownloadGo(const Reply& reply);
  void AnswerDownloadPause(const Reply& reply);
  void AnswerLogoff(const Reply& reply);
  std::optional<std::string> Stacked();
  bool TakeStackedFlag(std::string_view flag);

  void StartLogon();
  void AskPassword();
  void AfterPassword();
  void MailQuestion();
  void CommandPrompt();
  void SeenByTheWait(std::string_view text);
  void SysopPromptIfAwaited();
  void CommandDone();
  void StartListing();
  void AskDirectory();
  void ListPage();
  void StartDownload(std::optional<std::string> firstName);
  void CheckRequest();
  void StartSending();
  void EndTransfer(FileEnd end);
  void HangUpNow(std::string_view note);
  void Goodbye();
  void Logoff();
  int MinutesUsed() const;
  int MinutesLeft() const;

  Micros Pace(long bytes) const { return paced_ ? CharTime(bytes) : Micros(0); }

  Traits traits_;
  bool paced_ = true;
  Micros now_{0};
  bool carrier_ = false;
  bool dialled_ = false;
  Micros connectedAt_{0};
  std::deque<Arrival> pending_;
  Micros outputFree_{0};
  std::string partial_;
  std::vector<int> partialBy_;  // the script lines that typed `partial_` so far
  std::deque<TypedLine> typed_;
  std::deque<std::string> stacked_;
  int typingLine_ = 0;
  int answerLine_ = 0;  // the line the answers now taken came from, stacked ones too
  std::vector<int> answerTypedBy_;
  std::optional<Micros> answerEchoedAt_;

  Ask ask_ = Ask::kNone;
  std::string askText_;
  Micros askedAt_{0};
  Micros askShownAt_{0};
  Micros keyboardDeadline_ = kNever;
  Micros hangUpAt_ = kNever;

  bool quick_ = false;
  bool skipNews_ = false;
  bool graphics_ = false;
  std::string welcomeScreen_;
  bool nonstop_ = false;
  std::string directory_;
  int listedFiles_ = 0;
  std::deque<std::string> downloads_;
  char letter_ = 0;
  bool goodbyeAfter_ = false;
  Sending sending_;
  // What the script waits for, while it waits: whether it came, and the
  // end of what came, in which it may still begin.
  bool sysopPromptsAnywhere_ = false;
  // What the caller's screen has shown of what arrived, as the waits see it.
  ansi::ShownText shownText_;
  std::optional<std::string> awaited_;
  int awaitedBy_ = 0;  // the script line that waits
  bool awaitedCame_ = false;
  std::string awaitedTail_;

  Facts facts_;
};

}  // namespace lw::board
