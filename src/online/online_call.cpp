#include "online/online_call.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <utility>

#include "ansi/emulator.h"
#include "board/board_texts.h"
#include "online/board_keys.h"
#include "online/scroll_back.h"
#include "online/status_line.h"
#include "platform/colors.h"
#include "platform/line_editor.h"
#include "run/verdict.h"
#include "run/visible.h"
#include "screen/window_text.h"
#include "screen/windows.h"

namespace lw::online {

namespace {

using run::Micros;
using std::chrono::milliseconds;

// A flood from the board is drawn at most this often; what comes between
// two frames is drawn by the next.
constexpr Micros kFrame{16'667};
// A transfer's window is redrawn at most this often.
constexpr Micros kTransferFrame{100'000};
// The bell rings at most once in this long, so that a board's row of BELs
// does not hold the screen.
constexpr Micros kBellGap{500'000};
constexpr Micros kMessageShown = std::chrono::seconds(2);
// A line of the board's text longer than this goes to the transcript in parts.
constexpr size_t kTranscriptLineMost = 240;

// Thrown from inside the interpreter's line when Escape stops the script.
struct ScriptStopped {};

std::string Thousands(long long n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<size_t>(at), ",");
  }
  return digits;
}

std::string ProtocolName(char letter) {
  const lines::ProtocolCode* protocol = lines::ProtocolLettered(letter);
  return protocol != nullptr ? std::string(protocol->name) : "";
}

class Screen;

// The line a script plays on while the caller watches: the board's bytes go
// to the screen as they come, the status line follows the script, and
// Escape stops it.
class ScreenLine : public run::Line {
 public:
  ScreenLine(Screen& screen, run::Line& inner, const run::Script& script)
      : screen_(screen), inner_(inner), script_(script) {}

  Micros Now() const override { return inner_.Now(); }
  bool Carrier() const override { return inner_.Carrier(); }
  void Dial(std::string_view entry) override { inner_.Dial(entry); }
  void HangUp() override;
  void Send(std::string_view bytes) override;
  void TypedBy(int scriptLine) override {
    typedBy_ = scriptLine;
    inner_.TypedBy(scriptLine);
  }
  void WaitBegins(int scriptLine, std::string_view text, std::string_view seen) override {
    inner_.WaitBegins(scriptLine, text, seen);
  }
  void WaitEnds() override { inner_.WaitEnds(); }
  void Running(int scriptLine) override;
  void Shows(std::string_view message) override;
  void Clears() override;
  std::optional<run::Arrival> Receive(Micros deadline) override;
  run::TransferResult ReceiveFile(const lines::ProtocolCode& protocol, std::string_view file,
                                  std::vector<run::Arrival>& taken) override;
  std::string Asking() const override { return inner_.Asking(); }
  bool UnreadGoesToTransfers() const override { return inner_.UnreadGoesToTransfers(); }

 private:
  // Whether the send of `scriptLine` answers the password prompt: the wait
  // before it looks for a piece of it.
  bool AnswersPassword(int scriptLine) const;

  Screen& screen_;
  run::Line& inner_;
  const run::Script& script_;
  int typedBy_ = 0;
};

class Screen {
 public:
  Screen(Pc& pc, BoardLink& link, CallSettings settings)
      : pc_(pc), link_(link), settings_(std::move(settings)), emulator_(board_) {
    status_.address = settings_.address;
  }

  CallEnd Run() {
    pc_.console.TextMode();
    pc_.console.cursorVisible = true;
    Note("call of telnet " + settings_.address);
    try {
      if (settings_.script) PlayScript(*settings_.script);
      Keyboard();
    } catch (const EndingSignal& ending) {
      // The terminal is the shell's again: nothing more is drawn, the call
      // ends as it stands and its verdict is told.
      end_.endingSignal = ending.signal;
    }
    end_.length = Now();
    end_.boardHungUp = link_.BoardHungUp();
    FlushTranscriptLine();
    return std::move(end_);
  }

  Micros Now() const { return link_.ScriptLine().Now(); }

  // The board's bytes: onto its screen, its answers back to it, its text
  // into the capture and the transcript.
  void Feed(std::string_view bytes) {
    if (bytes.empty()) return;
    emulator_.Feed(bytes);
    if (std::string reply = emulator_.TakeReply(); !reply.empty()) link_.Type(reply);
    for (const ansi::Emulator::Row& row : emulator_.TakeScrolledOff()) back_.Add(row);
    if (emulator_.TakeBells() > 0 && (!lastBell_ || Now() - *lastBell_ >= kBellGap)) {
      lastBell_ = Now();
      pc_.Tone(800, 1);
    }
    const std::string text = shown_.Feed(bytes);
    if (capture_) {
      std::string kept;
      for (char c : text) {
        if (c != '\r') kept += c;
      }
      if (!capture_->Write(kept)) StopCapture("the capture file could not be written");
    }
    for (char c : text) {
      if (c == '\r') continue;
      if (c == '\n' || transcriptLine_.size() >= kTranscriptLineMost) {
        FlushTranscriptLine();
        if (c == '\n') continue;
      }
      transcriptLine_ += c;
    }
    dirty_ = true;
  }

  // A line of the transcript, stamped with the call's time.
  void Note(const std::string& text) {
    if (settings_.transcript == nullptr) return;
    FlushTranscriptLine();
    Write("[" + run::CallTime(Now()) + "] " + text + "\n");
  }

  // Puts the board's screen and the status line into screen memory, at most
  // once a frame unless `now`; nothing of the board's while a window of
  // ours covers it.
  void Frame(bool now = false) {
    // The board's last words are on the screen when the line is down.
    const bool wasOnline = status_.offline.empty();
    Tick();
    now = now || (wasOnline && !status_.offline.empty());
    if (modal_ == 0 && dirty_ && (now || !lastFrame_ || Now() - *lastFrame_ >= kFrame)) {
      std::copy_n(board_.cells().begin(), ansi::Emulator::kBoardRows * Video::kCols,
                  pc_.video.cells().begin());
      pc_.console.Locate(emulator_.CursorRow(), emulator_.CursorCol());
      pc_.console.cursorVisible = true;
      lastFrame_ = Now();
      dirty_ = false;
    }
    DrawStatusLine(pc_.video, status_);
  }

  // How long the screen may sleep: to the next second of the clock, or to
  // the next frame when the board's screen changed since the last.
  milliseconds NextWake() const {
    const Micros now = Now();
    Micros wake = std::chrono::seconds(1) - now % std::chrono::seconds(1) + Micros(1000);
    if (dirty_ && modal_ == 0) {
      wake = std::min(wake,
                      lastFrame_ ? std::max(Micros(1000), *lastFrame_ + kFrame - now) : Micros(0));
    }
    return std::chrono::ceil<milliseconds>(wake);
  }

  // The screen's wait: the frame drawn, then until a key, the board, or the
  // next thing to draw. True when a key waits.
  bool Await(milliseconds timeout, bool board) {
    Frame();
    return link_.Await(pc_.host(), timeout, board && link_.Up());
  }

  // The keys typed while a script plays: Escape stops it, the rest type
  // nothing.
  void ScriptKeys() {
    bool escape = stopAsked_;
    while (pc_.KeyWaiting()) escape = pc_.ReadKey() == kEscape || escape;
    stopAsked_ = false;
    if (escape) throw ScriptStopped{};
  }

  // A look at the keys between two statements, without waiting.
  void PollScriptKeys() {
    if (link_.Await(pc_.host(), milliseconds(0), false) || stopAsked_) ScriptKeys();
  }

  void ShowMessage(std::string_view message) {
    OpenWindow(pc_, windows_, 10, 18, 5, 46, ColorAttr(kWhite, kRed), BoxFrame::kSingle,
               Shadow::kLowerLeft, Animation::kExplode);
    ++modal_;
    CenterInWindow(pc_, windows_, 2, message.substr(0, 42));
    const Micros until = Now() + kMessageShown;
    while (Now() < until) {
      const milliseconds left = std::chrono::ceil<milliseconds>(until - Now());
      if (Await(std::min(left, NextWake()), false)) {
        // Escape is kept for the script; the rest type nothing.
        while (pc_.KeyWaiting()) stopAsked_ = pc_.ReadKey() == kEscape || stopAsked_;
      }
    }
    Close();
  }

  void ClearBoard() {
    emulator_.Clear();
    dirty_ = true;
  }

  void SetScriptLine(int line) { status_.scriptLine = line; }

  // The transfer window, open while a file comes or goes.
  void OpenTransfer(char letter, std::string_view file, bool receiving) {
    OpenWindow(pc_, windows_, 8, 14, 8, 52, ColorAttr(kYellow, kBlue), BoxFrame::kSingle,
               Shadow::kLowerLeft, Animation::kExplode);
    ++modal_;
    WindowTitle(pc_, windows_, TitlePlace::kTopCentre, receiving ? " Receiving " : " Sending ");
    transferProtocol_ = ProtocolName(letter);
    transferStart_ = Now();
    lastTransferFrame_.reset();
    DrawTransfer(file, 0, std::nullopt);
  }

  void DrawTransfer(std::string_view file, long long bytes, std::optional<long long> size) {
    if (lastTransferFrame_ && Now() - *lastTransferFrame_ < kTransferFrame) return;
    lastTransferFrame_ = Now();
    ClearWindow(pc_, windows_);
    const double seconds = std::chrono::duration<double>(Now() - transferStart_).count();
    const double rate = seconds > 0.05 ? static_cast<double>(bytes) / seconds : 0.0;
    std::string count = Thousands(bytes);
    if (size) count += " of " + Thousands(*size);
    char rateText[64];
    std::snprintf(rateText, sizeof rateText, "%.1f KB/s", rate / 1024.0);
    std::string left = "-";
    if (size && rate > 0 && *size >= bytes) {
      const long long secondsLeft =
          static_cast<long long>(static_cast<double>(*size - bytes) / rate);
      left = std::to_string(secondsLeft / 60) + ":" + (secondsLeft % 60 < 10 ? "0" : "") +
             std::to_string(secondsLeft % 60);
    }
    PrintInWindow(pc_, windows_, 1, 3, "Protocol:  " + transferProtocol_);
    PrintInWindow(pc_, windows_, 2, 3, "File:      " + std::string(file.substr(0, 36)));
    PrintInWindow(pc_, windows_, 3, 3, "Bytes:     " + count);
    PrintInWindow(pc_, windows_, 4, 3, "Rate:      " + std::string(rateText));
    PrintInWindow(pc_, windows_, 5, 3, "Time left: " + left);
    DrawStatusLine(pc_.video, status_);
    Tick();
    pc_.Show();
  }

  void CloseTransfer() { Close(); }

  BoardLink& link() { return link_; }
  const CallSettings& settings() const { return settings_; }

 private:
  void Write(const std::string& text) {
    if (settings_.transcript != nullptr && !settings_.transcript->Write(text)) {
      settings_.transcript = nullptr;
    }
  }

  void FlushTranscriptLine() {
    if (transcriptLine_.empty()) return;
    const std::string line = std::exchange(transcriptLine_, {});
    Write("[" + run::CallTime(Now()) + "] " + run::Visible(line) + "\n");
  }

  void Tick() {
    status_.online = std::chrono::duration_cast<std::chrono::seconds>(Now());
    if (status_.offline.empty() && !link_.Up()) {
      if (link_.BoardHungUp()) {
        status_.offline = "Offline: the board hung up";
        Note("the board hung up");
      } else {
        status_.offline = "Offline: hung up";
      }
      status_.note = "a key ends";
      status_.script.clear();
    }
  }

  void Close() {
    RemoveWindow(pc_, windows_);
    --modal_;
    dirty_ = true;
  }

  void PlayScript(const run::Script& script) {
    ScriptRun run;
    run.name = script.name;
    status_.script = script.name;
    status_.note.clear();
    stopAsked_ = false;
    Note("the script " + script.name + " starts");
    ScreenLine line(*this, link_.ScriptLine(), script);
    try {
      run.play = run::Play(script, line, run.events);
    } catch (const ScriptStopped&) {
      run.stopped = true;
      run::FoldRepeats(run.events);
      run.play.length = Now();
    } catch (const EndingSignal&) {
      run.endedAtLine = status_.scriptLine;
      run::FoldRepeats(run.events);
      run.play.length = Now();
      end_.scripts.push_back(std::move(run));
      throw;
    }
    // Keys typed while it played typed nothing.
    while (pc_.KeyWaiting()) pc_.ReadKey();
    status_.script.clear();
    if (run.stopped) {
      status_.note = "Stopped by Escape";
      Note("Escape stopped the script");
    } else if (run.play.failure) {
      status_.note = "Script failed at line " + std::to_string(run.play.failure->line);
      Note("the script fails at line " + std::to_string(run.play.failure->line) + ": " +
           run::MaskedWhy(*run.play.failure));
    } else {
      status_.note = "Script done";
      Note("the script ends");
    }
    for (const std::string& received : run.play.received) Note(received);
    for (const std::string& missed : run.play.missed) Note(missed);
    end_.scripts.push_back(std::move(run));
    // What the script left on the screen is there as its end is told.
    Frame(true);
  }

  // The keyboard is the caller's until the call ends.
  void Keyboard() {
    for (;;) {
      if (link_.Up()) Feed(link_.Take());
      if (!Await(NextWake(), true)) continue;
      const Key key = pc_.ReadKey();
      if (!status_.offline.empty()) return;  // the next key ends the program
      status_.note.clear();
      if (!Act(key)) return;
    }
  }

  // False when the key ends the program.
  bool Act(Key key) {
    const KeyAction action = ActionOf(key);
    switch (action.command) {
      case Command::kNone:
        if (!action.bytes.empty()) link_.Type(action.bytes);
        return true;
      case Command::kHelp:
        Help();
        return true;
      case Command::kHangUp:
        HangUp();
        return true;
      case Command::kExit:
        HangUp();
        return false;
      case Command::kRunScript:
        RunAnother();
        return true;
      case Command::kCapture:
        Capture();
        return true;
      case Command::kScrollBack:
        ScrollBackView();
        return true;
      case Command::kClear:
        ClearBoard();
        return true;
      case Command::kReceive:
        Transfer(true);
        return true;
      case Command::kSend:
        Transfer(false);
        return true;
    }
    return true;
  }

  void HangUp() {
    if (!link_.Up()) return;
    link_.HangUp();
    end_.callerHungUp = true;
    Note("the caller hangs up");
  }

  // A key read while a window of ours is up: the clock goes on, the board
  // waits.
  Key ModalKey() {
    while (!Await(NextWake(), false)) {
    }
    return pc_.ReadKey();
  }

  void Help() {
    const std::vector<std::string>& lines = HelpLines();
    const int height = static_cast<int>(lines.size()) + 4;
    OpenWindow(pc_, windows_, 4, 20, height, 42, ColorAttr(kWhite, kBlue), BoxFrame::kDouble,
               Shadow::kLowerLeft, Animation::kExplode);
    ++modal_;
    WindowTitle(pc_, windows_, TitlePlace::kTopCentre, " Alt-Z for Help ");
    for (size_t i = 0; i < lines.size(); ++i) {
      PrintInWindow(pc_, windows_, static_cast<int>(i) + 2, 4, lines[i]);
    }
    WindowTitle(pc_, windows_, TitlePlace::kBottomCentre, " a key returns ");
    ModalKey();
    Close();
  }

  // A name typed in a window with the line editor; empty when none was.
  std::string Ask(std::string_view title, std::string_view prompt) {
    OpenWindow(pc_, windows_, 10, 6, 5, 70, ColorAttr(kYellow, kBlue), BoxFrame::kSingle,
               Shadow::kLowerLeft, Animation::kExplode);
    ++modal_;
    WindowTitle(pc_, windows_, TitlePlace::kTopCentre, title);
    Frame();
    pc_.console.Color(kWhite, kBlue);
    pc_.console.Locate(12, 8);
    std::string typed = ReadField(pc_, prompt);
    pc_.console.Color(kLightGray, kBlack);
    Close();
    return typed;
  }

  // One key of those listed, or Escape for none.
  std::optional<char> AskLetter(std::string_view title, std::string_view letters,
                                std::string_view prompt) {
    OpenWindow(pc_, windows_, 10, 16, 5, 48, ColorAttr(kYellow, kBlue), BoxFrame::kSingle,
               Shadow::kLowerLeft, Animation::kExplode);
    ++modal_;
    WindowTitle(pc_, windows_, TitlePlace::kTopCentre, title);
    CenterInWindow(pc_, windows_, 2, prompt);
    std::optional<char> chosen;
    for (;;) {
      const Key key = FoldKey(ModalKey());
      if (key == kEscape) break;
      if (IsCharacter(key) && letters.find(static_cast<char>(key)) != std::string_view::npos) {
        chosen = static_cast<char>(key);
        break;
      }
    }
    Close();
    return chosen;
  }

  void RunAnother() {
    const std::string name = Ask(" Run a script ", "Script file");
    if (name.empty() || !settings_.readScript) return;
    std::string why;
    std::optional<run::Script> script = settings_.readScript(name, why);
    if (!script) {
      ShowMessage(why);
      return;
    }
    scripts_.push_back(std::move(*script));
    PlayScript(scripts_.back());
  }

  void Capture() {
    if (capture_) {
      StopCapture("");
      return;
    }
    if (captureName_.empty()) captureName_ = Ask(" Capture ", "Capture to file");
    if (captureName_.empty()) return;
    std::string why;
    capture_ = link_.OpenText(captureName_, true, why);
    if (!capture_) {
      ShowMessage(why);
      captureName_.clear();
      return;
    }
    status_.capturing = true;
    Note("capture to " + captureName_ + " on");
  }

  void StopCapture(const std::string& why) {
    capture_.reset();
    status_.capturing = false;
    Note("capture off" + (why.empty() ? "" : ": " + why));
    if (!why.empty()) status_.note = "Capture off: write failed";
  }

  void ScrollBackView() {
    ++modal_;
    size_t back = 0;
    const std::string saved = status_.note;
    for (;;) {
      back_.Draw(pc_.video, board_, back);
      status_.note = "Scroll-back " + std::to_string(back) + "/" + std::to_string(back_.Deepest()) +
                     " (Esc ends)";
      const Key key = ModalKey();
      const size_t page = ScrollBack::kRows;
      if (key == kEscape) break;
      if (key == kUpArrow) back = std::min(back + 1, back_.Deepest());
      if (key == kDownArrow) back = back > 0 ? back - 1 : 0;
      if (key == kPageUp) back = std::min(back + page, back_.Deepest());
      if (key == kPageDown) back = back > page ? back - page : 0;
    }
    status_.note = saved;
    --modal_;
    dirty_ = true;
    Frame(true);
  }

  void Transfer(bool receiving) {
    if (!link_.Up()) return;
    const std::optional<char> letter =
        AskLetter(receiving ? " Receive a file " : " Send a file ", "XYA",
                  "(Y)modem   <A>scii   <X>modem   Esc: none");
    if (!letter) return;
    std::string file;
    if (!receiving) {
      file = Ask(" Send a file ", "File to send");
      if (file.empty()) return;
    } else if (*letter != 'Y') {
      file = Ask(" Receive a file ", "File to receive");
      if (file.empty()) return;
    }
    OpenTransfer(*letter, file.empty() ? "(the sender names it)" : file, receiving);
    const BoardLink::Progress progress = [this](std::string_view name, long long bytes,
                                                std::optional<long long> size) {
      DrawTransfer(name, bytes, size);
    };
    const BoardLink::Transferred done =
        receiving ? link_.Receive(*letter, file, progress) : link_.Send(*letter, file, progress);
    CloseTransfer();
    Feed(done.text);
    const std::string what = ProtocolName(*letter);
    if (done.done) {
      Note(done.file + (receiving ? " received with " : " sent with ") + what + " (" +
           std::to_string(done.bytes) + " bytes)");
      status_.note = done.file + (receiving ? " received" : " sent");
    } else {
      Note((receiving ? "nothing received: " : "nothing sent: ") + done.why);
      ShowMessage(receiving ? "Nothing received" : "Nothing sent");
      status_.note = done.why.substr(0, 40);
    }
  }

  Pc& pc_;
  BoardLink& link_;
  CallSettings settings_;
  WindowStack windows_;
  Video board_;
  ansi::Emulator emulator_;
  ansi::ShownText shown_;
  ScrollBack back_;
  Status status_;
  std::optional<Micros> lastFrame_;
  std::optional<Micros> lastBell_;
  bool dirty_ = true;
  int modal_ = 0;
  bool stopAsked_ = false;
  std::unique_ptr<TextOut> capture_;
  std::string captureName_;
  std::string transcriptLine_;
  std::string transferProtocol_;
  Micros transferStart_{0};
  std::optional<Micros> lastTransferFrame_;
  std::deque<run::Script> scripts_;  // those Alt-G ran, kept while their runs point at them
  CallEnd end_;
};

void ScreenLine::HangUp() {
  screen_.Note("line " + std::to_string(typedBy_) + ": the script hangs up");
  inner_.HangUp();
}

bool ScreenLine::AnswersPassword(int scriptLine) const {
  const run::Statement* before = nullptr;
  for (const run::Statement& st : script_.statements) {
    if (st.line == scriptLine) break;
    if (st.form == lines::Form::kWait) before = &st;
  }
  return before != nullptr && !before->Typed().empty() &&
         board::texts::kPasswordPrompt.find(before->Typed()) != std::string_view::npos;
}

void ScreenLine::Send(std::string_view bytes) {
  // As the script writes it: Enter as the bar.
  std::string typed(bytes);
  std::replace(typed.begin(), typed.end(), '\r', '|');
  if (!screen_.settings().showPassword && AnswersPassword(typedBy_)) {
    for (char& c : typed) {
      if (c != '|' && c != ' ') c = '*';
    }
  }
  screen_.Note("line " + std::to_string(typedBy_) + " sends " + run::Quote(run::Visible(typed)));
  inner_.Send(bytes);
}

void ScreenLine::Running(int scriptLine) {
  screen_.SetScriptLine(scriptLine);
  screen_.PollScriptKeys();
}

void ScreenLine::Shows(std::string_view message) {
  screen_.ShowMessage(message);
}

void ScreenLine::Clears() {
  screen_.ClearBoard();
}

std::optional<run::Arrival> ScreenLine::Receive(Micros deadline) {
  for (;;) {
    // A look at the line that reads what has come: a wait not yet over (by
    // a microsecond) reads, one that is over only hands on what was read.
    const Micros look = inner_.Now();
    std::optional<run::Arrival> arrival =
        inner_.Receive(look < deadline ? std::min(deadline, look + Micros(1)) : deadline);
    if (arrival) {
      if (arrival->kind == run::Arrival::kNote) {
        screen_.Note(arrival->shown);
      } else {
        screen_.Feed(arrival->text);
      }
      return arrival;
    }
    const Micros now = inner_.Now();
    if (now >= deadline) return std::nullopt;
    const auto left = std::chrono::ceil<milliseconds>(deadline - now);
    if (screen_.Await(std::min(left, screen_.NextWake()), true)) screen_.ScriptKeys();
  }
}

run::TransferResult ScreenLine::ReceiveFile(const lines::ProtocolCode& protocol,
                                            std::string_view file,
                                            std::vector<run::Arrival>& taken) {
  screen_.OpenTransfer(protocol.letter, file, true);
  screen_.link().OnScriptProgress(
      [this](std::string_view name, long long bytes, std::optional<long long> size) {
        screen_.DrawTransfer(name, bytes, size);
      });
  std::vector<run::Arrival> mine;
  run::TransferResult result = inner_.ReceiveFile(protocol, file, mine);
  screen_.link().OnScriptProgress({});
  screen_.CloseTransfer();
  for (run::Arrival& arrival : mine) {
    if (arrival.kind == run::Arrival::kNote) {
      screen_.Note(arrival.shown);
    } else {
      screen_.Feed(arrival.text);
    }
    taken.push_back(std::move(arrival));
  }
  return result;
}

}  // namespace

CallEnd RunOnline(Pc& pc, BoardLink& link, CallSettings settings) {
  Screen screen(pc, link, std::move(settings));
  return screen.Run();
}

std::string HowItEnded(const CallEnd& end) {
  if (end.boardHungUp) return "the board hung up";
  if (end.callerHungUp) return "hung up";
  return "still on line";
}

}  // namespace lw::online
