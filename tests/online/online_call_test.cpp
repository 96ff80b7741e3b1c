// A call on the PC screen against a board of the test's own on the virtual
// clock: what the board sends is drawn, the status line follows the call,
// a script plays while the keyboard types nothing, then the keys are the
// caller's.
#include "online/online_call.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

#include "support/virtual_host.h"

namespace lw::online {
namespace {

using run::Micros;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Reads one row as plain characters, with rows and columns counted from 1. Colours are left out,
// so the tests compare text alone.
std::string RowText(const Video& video, int row) {
  std::string text;
  for (int col = 1; col <= Video::kCols; ++col) text += static_cast<char>(video.CharAt(row, col));
  return text;
}

// Every row is followed by a line feed, so with 80 columns a row takes 81 characters. The offsets
// used with substr below count on that.
std::string ScreenText(const Video& video) {
  std::string text;
  for (int row = 1; row <= Video::kRows; ++row) text += RowText(video, row) + "\n";
  return text;
}

// Adds whatever is written to a string that belongs to someone else, so a test can read the text
// after the writer is gone. The string must outlive the object.
class MemoryText : public TextOut {
 public:
  explicit MemoryText(std::string& into) : into_(into) {}
  // Reports success each time, so no test here meets a failed write.
  bool Write(std::string_view text) override {
    into_ += text;
    return true;
  }

 private:
  std::string& into_;
};

// The board: bytes it sends at moments of the virtual clock, and answers to
// what the caller types.
class TestBoard : public BoardLink, public run::Line {
 public:
  // The board keeps no clock of its own: Now() reads the host's elapsed time, so the host must
  // outlive the board.
  explicit TestBoard(test::VirtualHost& host) : host_(host) {}

  // Sends `bytes` at `at` from the start.
  void At(Micros at, std::string bytes) { out_.push_back({at, std::move(bytes), false}); }
  // Queued behind what was queued before it. Take() and Await() look at the front of the queue
  // alone, so moments must be queued in rising order: an early item behind a later one waits for
  // that one.
  void HangsUpAt(Micros at) { out_.push_back({at, "", true}); }
  // When the caller's typing ends with `typed`, the board answers.
  std::function<void(TestBoard&, const std::string& typed)> onTyped;

  // Everything that reached the board since the start, from the keyboard, the script and the
  // terminal's own replies alike, in the order it was sent.
  std::string typed;
  bool up = true;
  // Set when Take() reaches a queued hang-up, and not by HangUp(), which is the caller's side.
  // This keeps apart who ended the call.
  bool boardHungUp = false;
  int hangUps = 0;
  std::map<std::string, std::string> files;  // what OpenText opened, by name
  std::vector<bool> appended;

  // BoardLink
  run::Line& ScriptLine() override { return *this; }
  bool Up() const override { return up; }
  bool BoardHungUp() const override { return boardHungUp; }
  // Hands over everything due by now as one string. Bytes due before a hang-up are still returned
  // by the call that finds the hang-up, so the board's last words are not lost.
  std::string Take() override {
    std::string bytes;
    while (!out_.empty() && out_.front().at <= Now()) {
      // Moved out before pop_front(), which destroys the element at the front.
      Item item = std::move(out_.front());
      out_.pop_front();
      if (item.hangUp) {
        up = false;
        boardHungUp = true;
        break;
      }
      // After the caller has hung up, items that fall due are taken off the queue but their bytes
      // are dropped.
      if (up) bytes += item.bytes;
    }
    return bytes;
  }
  // Bytes sent on a dead line are not recorded. The hook gets the whole text so far, not just the
  // new bytes, so a reply can depend on a word that arrived in several pieces.
  void Type(std::string_view bytes) override {
    if (!up) return;
    typed += bytes;
    if (onTyped) onTyped(*this, typed);
  }
  void HangUp() override {
    up = false;
    ++hangUps;
  }
  // Waits for a key, but with `board` set no longer than until the next queued item is due. The
  // result speaks of keys alone; the board's bytes must be fetched with Take().
  bool Await(Host& host, milliseconds timeout, bool board) override {
    if (board && up && !out_.empty()) {
      const Micros left = out_.front().at - Now();
      // Rounded up so the wait does not end before the item is due: with 1500 microseconds left it
      // lasts 2 ms, where 1 ms would be too early. An item already due gives a wait of zero.
      timeout = std::min(timeout, std::chrono::ceil<milliseconds>(std::max(left, Micros(0))));
    }
    return host.KeyWaiting(timeout);
  }
  // The transfers asked for, as "R X FILE.ZIP"; each moves on twice.
  std::vector<std::string> transfers;
  std::vector<std::string> transferScreens;  // the screen as the second step showed it
  Transferred Receive(char letter, const std::string& file, const Progress& progress) override {
    return Transfer("R", letter, file, progress);
  }
  Transferred Send(char letter, const std::string& path, const Progress& progress) override {
    return Transfer("S", letter, path, progress);
  }
  // Plays a transfer of 4096 bytes in two steps half a second apart on the host's clock. The log
  // keeps the file name as it was asked for, even when empty.
  Transferred Transfer(const std::string& way, char letter, const std::string& file,
                       const Progress& progress) {
    transfers.push_back(way + " " + letter + " " + file);
    // With no name given the sender chooses one, and this is the name it chooses. It reaches the
    // caller through `progress` and the result.
    const std::string name = file.empty() ? "SENT.ZIP" : file;
    progress(name, 1024, 4096);
    host_.Wait(std::chrono::milliseconds(500));
    progress(name, 4096, 4096);
    // Copied here, while the transfer is still going on, because a test can look at the final
    // screen only after the whole call has ended.
    transferScreens.push_back(ScreenText(host_.video()));
    Transferred done;
    done.done = true;
    done.bytes = 4096;
    done.file = name;
    return done;
  }
  void OnScriptProgress(Progress) override {}
  // `append` is noted but changes nothing: the text is added to what the name already holds. A
  // reference into a std::map stays valid when other names are added, so the writer may keep it.
  std::unique_ptr<TextOut> OpenText(const std::string& name, bool append, std::string&) override {
    appended.push_back(append);
    return std::make_unique<MemoryText>(files[name]);
  }

  // run::Line
  Micros Now() const override { return std::chrono::duration_cast<Micros>(host_.Elapsed()); }
  bool Carrier() const override { return up; }
  void Dial(std::string_view) override {}
  // Script output takes the same path as the keyboard, so `typed` shows the order between the two.
  void Send(std::string_view bytes) override { Type(bytes); }
  // Does not wait: the time allowed is ignored and what is due now is returned, or nothing. Both
  // texts hold the raw bytes, escape sequences included, and the time is that of the taking, not
  // of the queueing.
  std::optional<run::Arrival> Receive(Micros) override {
    std::string bytes = Take();
    if (bytes.empty()) return std::nullopt;
    run::Arrival arrival;
    arrival.text = bytes;
    arrival.shown = bytes;
    arrival.at = Now();
    return arrival;
  }
  run::TransferResult ReceiveFile(const lines::ProtocolCode&, std::string_view,
                                  std::vector<run::Arrival>&) override {
    return {false, 0, "no file here"};
  }
  std::string Asking() const override { return "the test board"; }

 private:
  struct Item {
    Micros at;
    std::string bytes;
    bool hangUp;
  };
  test::VirtualHost& host_;
  std::deque<Item> out_;
};

// Lets tests write scripts with plain line feeds: each line gets the CR LF end before it is
// parsed. A final line feed adds no empty line, since `start` then equals the size and the loop
// ends.
run::Script ScriptOf(std::string_view text) {
  std::string bytes;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    bytes += std::string(text.substr(start, end - start)) + "\r\n";
    start = end + 1;
  }
  // Every script made here is called T.SCR, the name the tests look for in the status line and the
  // results.
  run::ReadResult read = run::ParseScript(bytes, "T.SCR");
  EXPECT_TRUE(read.script) << read.error;
  return *read.script;
}

// Each test gets a fresh fixture, its clock at zero. Keys, board output and hooks must all be set
// up before Call(), which does not return until the call is over.
class OnlineCall : public ::testing::Test {
 protected:
  CallEnd Call(std::optional<run::Script> script = std::nullopt) {
    CallSettings settings;
    settings.address = "bbs.example.org:23";
    settings.script = std::move(script);
    settings.transcript = &transcriptOut_;
    settings.readScript = readScript_;
    pc_.emplace(host_);
    return RunOnline(*pc_, board_, std::move(settings));
  }

  // Order matters here: members are built from top to bottom and destroyed in reverse, and
  // `board_` refers to `host_` as `transcriptOut_` refers to `transcript_`.
  test::VirtualHost host_;
  std::optional<Pc> pc_;  // the screen stays for the test to look at
  TestBoard board_{host_};
  std::string transcript_;
  MemoryText transcriptOut_{transcript_};
  std::function<std::optional<run::Script>(const std::string&, std::string&)> readScript_;
};

TEST_F(OnlineCall, ByHandTheBoardIsDrawnTheCursorToldAndTheKeysTyped) {
  // ESC [6n asks the terminal where its cursor stands. The answer goes back to the board as if
  // typed, so it comes before the G in `typed`.
  board_.At(Micros(0), "\x1b[2J\x1b[1;33mMain Board Command? \x1b[0m\x1b[6n");
  board_.onTyped = [](TestBoard& board, const std::string& typed) {
    if (typed.ends_with("G\r")) {
      board.At(board.Now() + Micros(1000), "\r\nThanks for calling!\r\n");
      board.HangsUpAt(board.Now() + Micros(2000));
    }
  };
  std::string statusAtKey;
  std::string screenAtKey;
  host_.beforeKey = [&](const Video& video, const Console&) {
    // Keeps the screen of the first key alone, at 3 s; later keys find the string filled.
    if (statusAtKey.empty()) {
      statusAtKey = RowText(video, 25);
      screenAtKey = ScreenText(video);
    }
  };
  host_.PressAt(seconds(3), 'G');
  host_.PressAt(seconds(3) + milliseconds(10), kEnter);
  host_.PressAt(seconds(5), 'x');  // after the hang-up: the key that ends it
  host_.PressAt(seconds(6), 'y');  // never read
  const CallEnd end = Call();

  // The cursor stood after the prompt: row 1, column 21.
  EXPECT_EQ(board_.typed, "\x1b[1;21RG\r");
  EXPECT_TRUE(end.boardHungUp);
  EXPECT_FALSE(end.callerHungUp);
  EXPECT_EQ(host_.KeysLeft(), 1u);
  EXPECT_NE(screenAtKey.find("Main Board Command? "), std::string::npos) << screenAtKey;
  EXPECT_EQ(statusAtKey.find("Alt-Z for Help"), 0u) << statusAtKey;
  EXPECT_NE(statusAtKey.find("ANSI"), std::string::npos);
  EXPECT_NE(statusAtKey.find("bbs.example.org:23"), std::string::npos);
  EXPECT_NE(statusAtKey.find("Online 00:02"), std::string::npos) << statusAtKey;
  const Video& video = host_.video();
  EXPECT_NE(RowText(video, 25).find("Offline: the board hung up"), std::string::npos)
      << RowText(video, 25);
  EXPECT_NE(ScreenText(video).find("Thanks for calling!"), std::string::npos);
  // The escape sequences are no part of the transcript's text.
  EXPECT_NE(transcript_.find("] Main Board Command? \n"), std::string::npos) << transcript_;
  EXPECT_NE(transcript_.find("the board hung up"), std::string::npos);
}

TEST_F(OnlineCall, TheClockTicksOnceASecondWithOneWakeUpASecond) {
  board_.At(Micros(0), "Command? ");
  std::vector<milliseconds> waits;
  std::vector<std::string> clocks;
  host_.onKeyTest = [&](const Video& video, milliseconds timeout) {
    waits.push_back(timeout);
    const std::string status = RowText(video, 25);
    const size_t at = status.find("Online ");
    // Twelve characters cover "Online 00:00". A reading is kept only when it differs from the last
    // one, so index n is the reading after n seconds.
    if (at != std::string::npos && (clocks.empty() || clocks.back() != status.substr(at, 12))) {
      clocks.push_back(status.substr(at, 12));
    }
  };
  host_.PressAt(seconds(10) + milliseconds(500), AltKey('x'));
  Call();
  EXPECT_EQ(board_.hangUps, 1);
  ASSERT_GE(clocks.size(), 10u);
  EXPECT_EQ(clocks[0], "Online 00:00");
  EXPECT_EQ(clocks[5], "Online 00:05");
  EXPECT_EQ(clocks[10], "Online 00:10");
  // Idle: a handful of waits to start, then each wait about a second long.
  size_t longWaits = 0;
  // Waits of 900 ms or more count as the idle ones. At most six shorter ones may occur in the
  // whole call, so a loop that polls would fail.
  for (milliseconds wait : waits) longWaits += wait >= milliseconds(900) ? 1 : 0;
  EXPECT_LE(waits.size(), longWaits + 6) << waits.size();
}

TEST_F(OnlineCall, AScriptPlaysWhileTheKeyboardTypesNothingThenTheKeysAreTheCallers) {
  // A colour inside the prompt does not make the wait miss.
  board_.At(seconds(1), "What is your first n\x1b[1;36ma\x1b[0mme? ");
  board_.onTyped = [](TestBoard& board, const std::string& typed) {
    if (typed.ends_with("JOHN \r")) board.At(board.Now() + Micros(1000), "\r\nCommand? ");
  };
  std::vector<std::string> statuses;
  host_.onKeyTest = [&](const Video& video, milliseconds) {
    const std::string status = RowText(video, 25);
    if (statuses.empty() || statuses.back() != status) statuses.push_back(status);
  };
  host_.PressAt(milliseconds(500), 'x');  // while the script runs: typed to nobody
  host_.PressAt(seconds(3), 'a');
  host_.PressAt(seconds(3) + milliseconds(1), AltKey('x'));
  const CallEnd end =
      Call(ScriptOf("timeout 30 failed\n"
                    "waitfor \"ame\"\n"
                    "send \"JOHN |\"\n"
                    "stop\n"
                    "failed:\n"));
  // The x pressed at 0.5 s is missing: it was thrown away, not kept until the script had ended.
  // The bar in the script's text goes out as a carriage return.
  EXPECT_EQ(board_.typed, "JOHN \ra");
  ASSERT_EQ(end.scripts.size(), 1u);
  EXPECT_FALSE(end.scripts[0].stopped);
  EXPECT_FALSE(end.scripts[0].play.failure);
  EXPECT_TRUE(end.callerHungUp);
  bool named = false;
  for (const std::string& status : statuses)
    named = named || status.find("T.SCR line 2") != std::string::npos;
  EXPECT_TRUE(named);
  EXPECT_NE(transcript_.find("line 3 sends \"JOHN |\""), std::string::npos) << transcript_;
}

TEST_F(OnlineCall, AMessageShowsInAWindowForTwoSeconds) {
  std::vector<std::pair<milliseconds, bool>> shown;  // when, and whether the window was up
  host_.onKeyTest = [&](const Video& video, milliseconds) {
    shown.emplace_back(std::chrono::duration_cast<milliseconds>(host_.Elapsed()),
                       ScreenText(video).find("Calling the board") != std::string::npos);
  };
  host_.PressAt(seconds(5), AltKey('x'));
  Call(ScriptOf("Message \"Calling the board\"\nsend \"|\"\n"));
  // Up from when its box has grown (a few screen retraces) until 2 s later.
  milliseconds first{-1}, gone{-1};
  // Finds the first look with the window up and the first one after it without; -1 means not seen
  // yet. Looks at 0 (down), 50 (up) and 2050 ms (down) would give 50 and 2050. A window that never
  // goes leaves `gone` at -1, and the checks below fail.
  for (const auto& [at, up] : shown) {
    if (up && first < milliseconds(0)) first = at;
    if (!up && first >= milliseconds(0) && gone < milliseconds(0)) gone = at;
  }
  ASSERT_GE(first, milliseconds(0));
  EXPECT_LT(first, milliseconds(200));
  EXPECT_GE(gone - first, milliseconds(2000));
  EXPECT_LT(gone - first, milliseconds(2100));
  EXPECT_EQ(board_.typed, "\r");  // sent once the window went
}

TEST_F(OnlineCall, EscapeStopsTheScriptAndTheStatusLineSaysSo) {
  board_.At(Micros(0), "Password? ");
  std::string statusAfter;
  host_.beforeKey = [&](const Video& video, const Console&) {
    // Skips the Escape at 2 s, when the script has not yet been stopped, and takes the line as the
    // q at 4 s is about to be read.
    if (host_.Elapsed() >= seconds(4) && statusAfter.empty()) statusAfter = RowText(video, 25);
  };
  host_.PressAt(seconds(2), kEscape);
  host_.PressAt(seconds(4), 'q');
  host_.PressAt(seconds(4) + milliseconds(1), AltKey('h'));
  host_.PressAt(seconds(5), 'z');  // offline: the key that ends it
  const CallEnd end =
      Call(ScriptOf("timeout 180 failed\n"
                    "waitfor \"never comes\"\n"
                    "stop\n"
                    "failed:\n"));
  ASSERT_EQ(end.scripts.size(), 1u);
  EXPECT_TRUE(end.scripts[0].stopped);
  EXPECT_EQ(board_.typed, "q");
  EXPECT_NE(statusAfter.find("Stopped by Escape"), std::string::npos)
      << "[" << statusAfter << "] " << transcript_;
  EXPECT_TRUE(end.callerHungUp);
  // The line went down just after 4 s, yet the length runs on to the key at 5 s that closes the
  // offline screen.
  EXPECT_EQ(end.length, seconds(5));
}

TEST_F(OnlineCall, HelpScrollBackClearAndCapture) {
  std::string lines;
  for (int i = 1; i <= 40; ++i) lines += "board line " + std::to_string(i) + "\r\n";
  board_.At(Micros(0), lines);
  board_.At(seconds(6), "after the capture began\r\n");
  std::map<int, std::string> seen;  // the screen at each key read, by its order
  int reads = 0;
  // Each picture is taken before its key acts, so it shows the effect of the key before: seen[1]
  // is the help that Alt-Z opened, seen[4] the page that PageUp brought.
  host_.beforeKey = [&](const Video& video, const Console&) { seen[reads++] = ScreenText(video); };
  host_.PressAt(seconds(1), AltKey('z'));
  host_.PressAt(seconds(2), ' ');  // the help window goes
  host_.PressAt(seconds(3), AltKey('b'));
  host_.PressAt(seconds(3) + milliseconds(100), kPageUp);
  host_.PressAt(seconds(3) + milliseconds(200), kEscape);
  host_.PressAt(seconds(4), AltKey('l'));
  for (char c : std::string("CAP.TXT\r")) host_.PressAt(seconds(5), static_cast<unsigned char>(c));
  host_.PressAt(seconds(7), AltKey('l'));
  host_.PressAt(seconds(8), AltKey('c'));
  host_.PressAt(seconds(9), AltKey('x'));
  Call();

  EXPECT_NE(seen[1].find("Alt-H  Hang up"), std::string::npos) << seen[1];
  // Scroll-back, one page up: as far as it goes, line 1 back at the top.
  EXPECT_EQ(RowText(host_.video(), 1).substr(0, 5), std::string(5, ' '));
  EXPECT_EQ(seen[4].substr(0, 13), "board line 1 ") << seen[4];
  // Capture: the name asked once, the file appended to, only what came while it was on.
  ASSERT_EQ(board_.appended.size(), 1u);
  EXPECT_TRUE(board_.appended[0]);
  // The forty lines from before the capture are absent, and the board's CR LF is stored as a line
  // feed.
  EXPECT_EQ(board_.files["CAP.TXT"], "after the capture began\n");
  EXPECT_TRUE(board_.typed.empty()) << board_.typed;
}

TEST_F(OnlineCall, AFloodIsDrawnAtMostSixtyTimesASecondAndAllOfIt) {
  for (int ms = 0; ms < 1000; ++ms) {
    // Each item goes back to the top left corner and writes its number there, so row 1 shows which
    // item was drawn last.
    board_.At(milliseconds(ms), "\x1b[1;1H" + std::to_string(ms) + " \r\n");
  }
  int frames = 0;
  std::string last;
  host_.onKeyTest = [&](const Video& video, milliseconds) {
    // The first 24 rows of 81 characters each. The status line in row 25 is left out, or its clock
    // would count as a new frame.
    const std::string rows = ScreenText(video).substr(0, 24 * 81);
    if (rows != last) ++frames;
    last = rows;
  };
  host_.PressAt(seconds(2), AltKey('x'));
  Call();
  EXPECT_LE(frames, 62);
  EXPECT_GE(frames, 30);
  // The last item must be on the screen: drawing less often may skip pictures but not lose the end
  // of the data.
  EXPECT_EQ(RowText(host_.video(), 1).substr(0, 4), "999 ");
}

TEST_F(OnlineCall, AltGRunsAnotherScriptNamedInAWindow) {
  std::vector<std::string> names;
  // Plays the part of the disk, where HELLO.SCR is the one script that exists; for other names the
  // reason goes back in `why`.
  readScript_ = [&](const std::string& name, std::string& why) -> std::optional<run::Script> {
    names.push_back(name);
    if (name != "HELLO.SCR") {
      why = name + ": no such file";
      return std::nullopt;
    }
    return ScriptOf("send \"HELLO |\"\n");
  };
  std::string message;
  host_.onKeyTest = [&](const Video& video, milliseconds) {
    const std::string screen = ScreenText(video);
    if (screen.find("no such file") != std::string::npos) message = screen;
  };
  host_.PressAt(seconds(1), AltKey('g'));
  for (char c : std::string("NONE.SCR\r")) host_.PressAt(seconds(2), static_cast<unsigned char>(c));
  host_.PressAt(seconds(5), AltKey('g'));
  for (char c : std::string("HELLO.SCR\r"))
    host_.PressAt(seconds(6), static_cast<unsigned char>(c));
  host_.PressAt(seconds(8), AltKey('x'));
  const CallEnd end = Call();
  EXPECT_EQ(names, (std::vector<std::string>{"NONE.SCR", "HELLO.SCR"}));
  EXPECT_FALSE(message.empty()) << "the reason shown in a window";
  EXPECT_EQ(board_.typed, "HELLO \r");
  // The name that could not be read leaves no entry among the scripts played.
  ASSERT_EQ(end.scripts.size(), 1u);
  EXPECT_EQ(end.scripts[0].name, "T.SCR");
}

TEST_F(OnlineCall, PageDownAndPageUpAskTheProtocolAndTheFileInWindows) {
  std::vector<std::string> asked;
  host_.beforeKey = [&](const Video& video, const Console&) { asked.push_back(ScreenText(video)); };
  host_.PressAt(seconds(1), kPageDown);
  host_.PressAt(seconds(2), 'q');  // no such protocol: asked again
  host_.PressAt(seconds(2), 'x');
  for (char c : std::string("game.zip\r")) host_.PressAt(seconds(3), static_cast<unsigned char>(c));
  host_.PressAt(seconds(5), kPageDown);
  host_.PressAt(seconds(6), 'Y');  // Ymodem: the sender names the file
  host_.PressAt(seconds(8), kPageUp);
  host_.PressAt(seconds(9), 'a');
  for (char c : std::string("notes.txt\r"))
    host_.PressAt(seconds(10), static_cast<unsigned char>(c));
  host_.PressAt(seconds(12), kPageDown);
  host_.PressAt(seconds(13), kEscape);  // none after all
  host_.PressAt(seconds(14), AltKey('x'));
  Call();
  // Letters typed small arrive as capitals, while file names keep their case. The Ymodem entry
  // ends in a blank because no name was asked, and the Escape at 13 s started no fourth transfer.
  EXPECT_EQ(board_.transfers, (std::vector<std::string>{"R X game.zip", "R Y ", "S A notes.txt"}));
  ASSERT_GE(asked.size(), 2u);
  EXPECT_NE(asked[1].find("(Y)modem   <A>scii   <X>modem"), std::string::npos) << asked[1];
  ASSERT_EQ(board_.transferScreens.size(), 3u);
  EXPECT_NE(board_.transferScreens[0].find("Protocol:  Xmodem"), std::string::npos)
      << board_.transferScreens[0];
  EXPECT_NE(board_.transferScreens[0].find("Bytes:     4,096 of 4,096"), std::string::npos);
  // The test board's own choice of name, so the window takes the name from the progress report and
  // not from the question.
  EXPECT_NE(board_.transferScreens[1].find("File:      SENT.ZIP"), std::string::npos);
  EXPECT_NE(board_.transferScreens[2].find(" Sending "), std::string::npos);
  EXPECT_NE(transcript_.find("game.zip received with Xmodem (4096 bytes)"), std::string::npos)
      << transcript_;
  EXPECT_TRUE(board_.typed.empty()) << board_.typed;
}

}  // namespace
}  // namespace lw::online
