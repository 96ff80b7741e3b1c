// Whole calls on the live line, run on a virtual clock against the modelled
// board or a board of the test's own: the interpreter, the line's cutting of
// what comes and the receivers, as a real call runs them, in milliseconds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>

#include "board/traits.h"
#include "call/live_call.h"
#include "call/live_line.h"
#include "call/virtual_board.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace lw::call {
namespace {

using namespace std::chrono_literals;
using test::ModelledPeer;
using test::ScriptedPeer;
using test::VirtualEdge;

run::Script WorkedExample(const std::vector<std::pair<std::string, std::string>>& changes = {}) {
  std::string bytes;
  for (std::string line : lw::test::WorkedExampleLines()) {
    for (const auto& [from, to] : changes) {
      if (line == from) line = to;
    }
    bytes += line + "\r\n";
  }
  run::ReadResult read = run::ParseScript(bytes, "MYBOARD.SCR");
  EXPECT_TRUE(read.script) << read.error;
  return *read.script;
}

board::Traits TraitsOf(const run::Script& script, std::string_view set) {
  board::Traits traits = board::DeriveTraits(script);
  std::vector<std::string> fixed;
  if (!set.empty()) {
    EXPECT_EQ(board::ApplyTraits(set, traits, fixed), std::nullopt);
  }
  return traits;
}

struct Played {
  run::PlayResult play;
  std::string verdict;  // without the call's length
  std::string transcript;
  Micros took{0};
  LiveLine::Facts facts;
};

std::string WithoutLength(std::string verdict) {
  return std::regex_replace(verdict, std::regex("after [0-9]+:[0-9]+"), "after MM:SS");
}

// The script called over the live line on the virtual clock.
Played Call(const run::Script& script, test::BoardSide& peer,
            const std::filesystem::path& downloads, bool telnet = true,
            LiveLine::Tap tap = nullptr) {
  SignalWatch signals({});
  auto edge = std::make_unique<VirtualEdge>(peer, telnet);
  Address address{"bbs.example.org", 23};
  if (!telnet) address.framing = Address::Framing::kRaw;
  LiveLine line(address, downloads, signals, nullptr, std::move(edge));
  line.TapArrivals(std::move(tap));
  std::vector<run::Event> events;
  Played played;
  line.Connect();
  played.play = run::Play(script, line, events);
  line.Close();
  played.took = line.Now();
  played.facts = line.facts();
  const dryrun::Report report = LiveReport(script, address, played.play, events, line.facts());
  std::ostringstream out;
  dryrun::PrintReport(out, report, run::Password::kHidden);
  played.transcript = out.str();
  played.verdict = WithoutLength(run::VerdictLine(report.verdict));
  return played;
}

// Where the dry run of the same script on the same board fails.
std::string DryVerdict(const run::Script& script, const board::Traits& traits) {
  board::Board board(traits, board::Board::Call::kStartsAtDial);
  std::vector<run::Event> events;
  const run::PlayResult play = run::Play(script, board, events);
  return play.failure ? std::to_string(play.failure->line) : "passed";
}

TEST(LiveCallOnTheVirtualClock, TheWorkedExampleLogsOnAndDownloadsFromTheModelledBoard) {
  const run::Script script = WorkedExample();
  ModelledPeer board(TraitsOf(script, ""));
  lw::test::TempDir downloads;
  const Played played = Call(script, board, downloads.path());
  EXPECT_FALSE(played.play.failure) << played.transcript;
  EXPECT_EQ(played.verdict,
            "verdict: the call ends normally after MM:SS: logged on as JOHN SMITH, mail scanned, "
            "new files listed, GAME.ZIP received with Xmodem, left the board")
      << played.transcript;
  EXPECT_EQ(downloads.Read("GAME.ZIP"), BoardFile("GAME.ZIP", Protocol::kXmodem));
  EXPECT_TRUE(board.Board().facts().loggedOff);
}

// The receiver waits for a sender that never starts until it gives up on
// its own clock, then the wait after it runs out: minutes of call.
TEST(LiveCallOnTheVirtualClock, ADownloadPromptBeforeTheTransferFailsAtTheSameLineAsTheDryRun) {
  const run::Script script = WorkedExample({{"timeout 180 failed", "timeout 10 failed"}});
  const board::Traits traits = TraitsOf(script, "download-prompt=before");
  ModelledPeer board(traits);
  lw::test::TempDir downloads;
  const auto began = std::chrono::steady_clock::now();
  const Played played = Call(script, board, downloads.path());
  EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
  EXPECT_GT(played.took, Micros(60s)) << "the receiver's own time-outs ran on the virtual clock";
  ASSERT_TRUE(played.play.failure) << played.transcript;
  EXPECT_EQ(played.play.failure->line, 28) << played.transcript;
  EXPECT_EQ(DryVerdict(script, traits), "28");
  EXPECT_TRUE(std::filesystem::is_empty(downloads.path()));
}

}  // namespace
}  // namespace lw::call

namespace lw::call {
namespace {

run::Script ScriptOf(const std::string& text) {
  run::ReadResult read = run::ParseScript(text, "X.SCR");
  EXPECT_TRUE(read.script) << read.error;
  return read.script ? *read.script : run::Script{};
}

// A board that answers each line typed with the next of `replies`, and
// hangs up after the last when `hangUp`.
std::unique_ptr<ScriptedPeer> Answering(std::string first, std::vector<std::string> replies,
                                        bool hangUp) {
  auto peer =
      std::make_unique<ScriptedPeer>([replies = std::move(replies), next = size_t(0), hangUp](
                                         ScriptedPeer& self, std::string& heard, Micros) mutable {
        std::string out;
        for (size_t end = heard.find('\r'); end != std::string::npos; end = heard.find('\r')) {
          heard.erase(0, end + 1);
          if (next < replies.size()) out += replies[next++];
          if (next == replies.size() && hangUp) self.HangUp();
        }
        return out;
      });
  peer->Put(std::move(first));
  return peer;
}

// A telnet board whose Xmodem blocks never check: every 'C' or NAK gets a
// block whose CRC is wrong.
class SpoiltBlocks : public test::BoardSide {
 public:
  void Hear(std::string_view data, Micros) override {
    for (char c : data) {
      if (c == 'C' || c == '\x15') out_ += "\x01\x01\xfe" + std::string(130, 'x');
    }
  }
  std::string Say(Micros) override { return std::exchange(out_, {}); }
  Micros NextDue() const override { return out_.empty() ? Micros::max() : Micros(0); }
  bool HungUp() const override { return false; }

 private:
  std::string out_ = "\xff\xfb\x01Command? ";  // IAC WILL ECHO, as a telnet server opens
};

// A raw TCP port sending by Xmodem a file that holds every byte value, and
// 0xFF twice and CR NUL, as they are.
class RawSender : public test::BoardSide {
 public:
  RawSender() {
    for (int i = 0; i < 1024; ++i) file_ += static_cast<char>(i % 256);
    file_.replace(300, 4, std::string("\xff\xff\r\0", 4));
  }
  void Hear(std::string_view data, Micros now) override {
    if (!sender_) {
      // The line that asks for the file; the receiver's first 'C' may follow it.
      const size_t enter = data.find('\r');
      if (enter == std::string_view::npos) return;
      data.remove_prefix(enter + 1);
      sender_ = MakeSender(Protocol::kXmodem, "GAME.ZIP", file_);
      sender_->Start(now);
    }
    sender_->Feed(data, now);
  }
  std::string Say(Micros now) override {
    if (!sender_) return std::exchange(prompt_, {});
    if (!sender_->Finished() && sender_->Deadline() <= now) sender_->Tick(now);
    return sender_->TakeOutput();
  }
  Micros NextDue() const override { return sender_ ? sender_->Deadline() : Micros::max(); }
  bool HungUp() const override { return false; }

 private:
  std::string file_;
  std::string prompt_ = "Command? ";
  std::unique_ptr<Transfer> sender_;
};

// The worked example's prompts up to its password, and what the board does after it.
constexpr const char* kGraphics = "Do you want graphics (Enter)=no? ";
const std::vector<std::string> kToPassword = {"What is your first name? ",
                                              "Password (Dots will echo)? "};

TEST(LiveVerdicts, SayWhatTheBoardAnswered) {
  const run::Script example = WorkedExample();
  const run::Script download = ScriptOf(
      "timeout 20 failed\r\nwaitfor \"ommand?\"\r\nsend \"d GAME.ZIP X |\"\r\n"
      "Download XM \"GAME.ZIP\"\r\nstop\r\nfailed:\r\n");
  const run::Script rubbedOut = ScriptOf(
      "timeout 5 failed\r\nwaitfor \"ommand?\"\r\nsend \"X |\"\r\nwaitfor \"tinue\"\r\n"
      "stop\r\nfailed:\r\n");
  struct Row {
    const char* name;
    const run::Script& script;
    std::function<std::unique_ptr<test::BoardSide>()> board;
    bool telnet;
    std::string has;     // in the verdict
    std::string hasNot;  // nowhere in the verdict
  };
  const Row rows[] = {
      {"a board that refuses the password and hangs up", example,
       [] {
         std::vector<std::string> replies = kToPassword;
         replies.push_back("\r\nIncorrect password. Press (Enter) to continue? ");
         auto peer = Answering(kGraphics, replies, true);
         return std::unique_ptr<test::BoardSide>(std::move(peer));
       },
       true, "verdict: fails at line 19 ", "logged on"},
      {"the board's last prompt, not its echo rubbed out", rubbedOut,
       [] {
         return std::unique_ptr<test::BoardSide>(
             Answering("\r\nCommand? ", {"X \b \b\b \b"}, false));
       },
       true, "waited 5 s for \"tinue\" while the board was showing \"Command?\"", "^H"},
      {"a raw port's file taken through telnet", download,
       [] { return std::unique_ptr<test::BoardSide>(std::make_unique<RawSender>()); }, true,
       "it may not speak telnet; try raw://bbs.example.org:23", ""},
      {"a raw port's file taken with raw://", download,
       [] { return std::unique_ptr<test::BoardSide>(std::make_unique<RawSender>()); }, false,
       "the call ends normally after MM:SS: GAME.ZIP received with Xmodem", ""},
      {"spoilt blocks from a board that speaks telnet", download,
       [] { return std::unique_ptr<test::BoardSide>(std::make_unique<SpoiltBlocks>()); }, true,
       "received nothing", "raw://"},
  };
  for (const Row& row : rows) {
    std::unique_ptr<test::BoardSide> board = row.board();
    lw::test::TempDir downloads;
    const Played played = Call(row.script, *board, downloads.path(), row.telnet);
    if (std::getenv("LOGWRIGHT_SHOW_TRANSCRIPT") != nullptr) std::cout << played.verdict << "\n";
    EXPECT_NE(played.verdict.find(row.has), std::string::npos) << row.name << "\n"
                                                               << played.transcript;
    if (!row.hasNot.empty()) {
      EXPECT_EQ(played.verdict.find(row.hasNot), std::string::npos) << row.name << "\n"
                                                                    << played.transcript;
    }
  }
}

// One endless line: the transcript shows its start and says how much more
// came; the waits still see all of it.
TEST(LiveLineOnTheVirtualClock, ALongLineIsShortenedAsItComes) {
  const run::Script script =
      ScriptOf("timeout 5 failed\r\nwaitfor \"END\"\r\nwaitfor \"never\"\r\nstop\r\nfailed:\r\n");
  std::string line(100000, 'x');
  line.replace(90000, 3, "END");
  ScriptedPeer board([](ScriptedPeer&, std::string&, Micros) { return std::string(); });
  board.Put(line);
  const Played played = Call(script, board, ".");
  EXPECT_NE(played.verdict.find("fails at line 3 "), std::string::npos) << played.verdict;
  EXPECT_LT(played.transcript.size(), 2000u) << played.transcript;
  EXPECT_NE(played.transcript.find("(98000 more bytes of the line above)"), std::string::npos)
      << played.transcript.substr(played.transcript.size() - 600);
}

// The downloads directory is looked at before the call is made.
TEST(LiveCall, SaysWhatIsWrongWithTheDownloadsDirectory) {
  lw::test::TempDir top;
  std::ofstream(top.File("FILE")) << "x";
  EXPECT_EQ(DownloadsFault(top.path()), std::nullopt);
  EXPECT_EQ(DownloadsFault(top.path() / "GONE"), "does not exist");
  EXPECT_EQ(DownloadsFault(top.path() / "FILE"), "is not a directory");
  std::filesystem::create_directory(top.path() / "RO");
  std::filesystem::permissions(
      top.path() / "RO", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // The superuser may write anywhere.
  if (geteuid() != 0) {
    EXPECT_EQ(DownloadsFault(top.path() / "RO"), "is not writable");
  }
  std::filesystem::permissions(top.path() / "RO", std::filesystem::perms::owner_all);
}

// A screen that draws the board sees every byte as it came, the
// transfer's too, marked as such.
TEST(LiveLineOnTheVirtualClock, TheTapSeesEveryByteAsItComes) {
  const run::Script script = ScriptOf(
      "timeout 20 failed\r\nwaitfor \"ommand?\"\r\nsend \"d GAME.ZIP X |\"\r\n"
      "Download XM \"GAME.ZIP\"\r\nstop\r\nfailed:\r\n");
  RawSender board;
  std::string text, transfer;
  lw::test::TempDir downloads;
  const Played played = Call(
      script, board, downloads.path(), false,
      [&](std::string_view bytes, bool inTransfer) { (inTransfer ? transfer : text) += bytes; });
  EXPECT_FALSE(played.play.failure) << played.transcript;
  EXPECT_EQ(text, "Command? ");
  // Eight blocks of 133 bytes, and EOT twice: the receiver makes sure of it.
  EXPECT_EQ(transfer.size(), 8u * 133 + 2) << "what the receiver took";
  EXPECT_EQ(transfer.front(), '\x01');
  EXPECT_EQ(transfer.substr(transfer.size() - 2), "\x04\x04");
}

}  // namespace
}  // namespace lw::call
