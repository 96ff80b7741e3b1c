// The interpreter against a line that is no board: pieces of text that arrive
// at set moments, and a record of what the script typed.
#include "run/interpreter.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace lw::run {
namespace {

using std::chrono::seconds;

// A call played on a clock that moves only in Receive and ReceiveFile, so a wait of two hours
// takes no real time. Sending, dialling and hanging up cost none at all. Since nothing reacts to
// what the script types, a test queues the replies and echoes itself before it calls Play.
class ScriptedLine : public Line {
 public:
  // `text` arrives at `at` from the start of the call.
  void Arrives(Micros at, std::string text) {
    Arrival arrival;
    // The copy has to come before the move below; the other way round both fields would depend on
    // a string already moved from.
    arrival.text = text;
    arrival.shown = std::move(text);
    arrival.at = at;
    // Pieces must be added in order of time: Receive and ReceiveFile look at the front alone, so
    // an early piece queued behind a late one would be held up by it.
    arrivals_.push_back(std::move(arrival));
  }
  // The board's echo of a typed line.
  void Echoes(Micros at, std::string text) {
    Arrives(at, std::move(text));
    // Arrives has just put this piece at the back, so the mark lands on it and on no other.
    arrivals_.back().kind = Arrival::kEcho;
  }
  std::string typed;
  // The plain outcome of a download, used while `transfer` is empty: 100 bytes received, or a
  // failure for which the reason is "no sender".
  bool transferOk = false;
  std::optional<TransferResult> transfer;  // what a download gives, when set

  Micros Now() const override { return now_; }
  bool Carrier() const override { return carrier_; }
  void Dial(std::string_view) override {}
  // Nothing sets the carrier again, since Dial does nothing here: after a hang-up the line stays
  // dead for the rest of the test.
  void HangUp() override { carrier_ = false; }
  void Send(std::string_view bytes) override { typed += bytes; }
  std::optional<Arrival> Receive(Micros deadline) override {
    // A piece due exactly at the deadline still counts as in time.
    if (!arrivals_.empty() && arrivals_.front().at <= deadline) {
      Arrival arrival = arrivals_.front();
      arrivals_.pop_front();
      // The clock must not run backwards: a piece due at 5 s but fetched at 8 s leaves it at 8 s.
      now_ = std::max(now_, arrival.at);
      return arrival;
    }
    // With nothing due the clock leaps straight to the deadline, and a later piece stays queued.
    // With "x" due at 5 s, a deadline of 1 s gives nothing and leaves the clock at 1 s.
    now_ = std::max(now_, deadline);
    return std::nullopt;
  }
  TransferResult ReceiveFile(const lines::ProtocolCode&, std::string_view,
                             std::vector<Arrival>& taken) override {
    // Each download takes ten seconds, whether it succeeds or not. What falls due in that time is
    // moved to `taken`, so no later Receive can return it.
    now_ += seconds(10);
    while (!arrivals_.empty() && arrivals_.front().at <= now_) {
      taken.push_back(arrivals_.front());
      arrivals_.pop_front();
    }
    if (transfer) return *transfer;
    // No saved files are listed in this result, so the names that the interpreter reports must
    // come from the script's own Download line.
    return {transferOk, transferOk ? 100 : 0, transferOk ? "" : "no sender"};
  }
  // These words turn up in the expected failures, after "while".
  std::string Asking() const override { return "the other side was quiet"; }

 private:
  std::deque<Arrival> arrivals_;
  Micros now_{0};
  bool carrier_ = true;
};

// A parse error is noted with EXPECT because ASSERT cannot be used in a function that returns a
// value. The empty Script then keeps the caller from reading a script that is not there.
Script Parsed(const std::string& bytes) {
  ReadResult read = ParseScript(bytes, "T.SCR");
  EXPECT_TRUE(read.script) << read.error;
  return read.script ? *read.script : Script{};
}

// "two" matches at 1 s, and "three" at 3 s across two pieces, so matching must join pieces. The
// wait for "one" then starts with nothing left to look at, although "one" did arrive on this call.
TEST(Interpreter, AWaitSeesOnlyWhatCameSinceThePreviousMatch) {
  ScriptedLine line;
  line.Arrives(seconds(1), "one two");
  line.Arrives(seconds(2), " thr");
  line.Arrives(seconds(3), "ee");
  std::vector<Event> events;
  PlayResult result = Play(Parsed("timeout 30 out\r\nwaitfor \"two\"\r\nwaitfor \"three\"\r\n"
                                  "waitfor \"one\"\r\nstop\r\nout:\r\n"),
                           line, events);
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(result.failure->line, 4) << "\"one\" came before the previous match";
  EXPECT_EQ(result.failure->why, "waited 30 s for \"one\" while the other side was quiet");
  EXPECT_EQ(result.failure->jumpedTo, "out");
  // The last wait began at 3 s, when "three" was complete, and ran its full 30 s.
  EXPECT_EQ(line.Now(), seconds(33));
}

// A wait compares the text as the screen shows it: escape sequences, also
// one split between two pieces, are no part of it.
TEST(Interpreter, AWaitMatchesTheTextAsTheScreenShowsIt) {
  struct Case {
    std::vector<std::string> pieces;
    std::string wait;
    bool matches;
  };
  // The sequences come whole, cut into three pieces, and as cursor movements as well as colours.
  // The NUL case gives its length of 5, without which the string would end at "na"; the expected
  // match on "name" shows that a NUL is skipped too.
  const Case cases[] = {
      {{"\x1b[1;33mMain Board Com\x1b[0mmand? "}, "Command?", true},
      {{"Main Board Com\x1b[", "1;3", "3mmand? "}, "Command?", true},
      {{"Password? (    )\x1b[5D"}, "? (    )", true},
      {{"Password? (    )\x1b[5D"}, ")[5D", false},
      {{"\x1b[2J\x1b[HWelcome"}, "[HWelcome", false},
      {{"\x1b[2J\x1b[HWelcome"}, "Welcome", true},
      {{"ab\x1b[1mcd"}, "ab\x1b[1mcd", false},  // a wait never holds an escape
      {{std::string("na\0me", 5)}, "name", true},
      {{"plain text"}, "n t", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    ScriptedLine line;
    int second = 1;
    // One piece a second keeps them all far inside the 30 s time-out, so a miss can only come from
    // the text.
    for (const std::string& piece : c.pieces) line.Arrives(seconds(second++), piece);
    std::vector<Event> events;
    PlayResult result =
        Play(Parsed("timeout 30 out\r\nwaitfor \"" + c.wait + "\"\r\nstop\r\nout:\r\n"), line,
             events);
    // A match goes on to stop and gives no failure; a miss runs out, which is recorded as a
    // failure even though the jump to out: ends the script normally.
    EXPECT_EQ(!result.failure, c.matches);
  }
}

TEST(Interpreter, TheBarIsEnterAndAQuoteEndsTheText) {
  ScriptedLine line;
  std::vector<Event> events;
  // In the second send the inner quote cuts the text before HI, so its bar is lost as well and no
  // Enter follows "SAY ".
  PlayResult result = Play(Parsed("send \"A B|C |\"\r\nsend \"SAY \"HI\" |\"\r\n"), line, events);
  EXPECT_FALSE(result.failure);
  EXPECT_EQ(line.typed, "A B\rC \rSAY ");
}

TEST(Interpreter, WhatArrivesDuringADownloadGoesToTheReceiver) {
  ScriptedLine line;
  line.Arrives(seconds(5), "continue?");
  std::vector<Event> events;
  PlayResult result = Play(
      Parsed("timeout 20 out\r\nDownload XM \"F\"\r\nwaitfor \"tinue\"\r\nout:\r\n"), line, events);
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(result.failure->line, 3);
  EXPECT_EQ(result.missed, std::vector<std::string>{"F not received"});
  bool taken = false;
  for (const Event& event : events) taken = taken || event.kind == Event::kReceiver;
  EXPECT_TRUE(taken);
}

TEST(Interpreter, ADownloadThatFailsCountsOnlyWhenNoWaitRanOut) {
  ScriptedLine line;
  std::vector<Event> events;
  // With no wait in the script, the failed download itself becomes the failure, at its own line.
  PlayResult result = Play(Parsed("Download YM \"F\"\r\nstop\r\n"), line, events);
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(result.failure->line, 1);
  EXPECT_EQ(result.failure->why, "received nothing: no sender");

  // A second line, because the clock of the first has already moved on by the ten seconds of its
  // download.
  ScriptedLine good;
  good.transferOk = true;
  events.clear();
  result = Play(Parsed("Download YM \"F\"\r\n"), good, events);
  EXPECT_FALSE(result.failure);
  EXPECT_EQ(result.received, std::vector<std::string>{"F received with Ymodem"});
}

// The files a download saved are named as they are on the disk, whether the
// script asked for them under that name or not.
TEST(Interpreter, ADownloadNamesTheFilesItSavedByTheirNamesOnTheDisk) {
  const struct {
    const char* name;
    const char* script;
    // In order: success, bytes in all, the reason for a failure, the saved files with their sizes,
    // and the file that failed. The last case leaves out the failed file, so the name in the
    // script stands in for it.
    TransferResult transfer;
    std::vector<std::string> received;
    std::vector<std::string> missed;
    std::string why;  // of the failure, if any
    std::string log;  // the transcript's received or not received line
  } cases[] = {
      {"a name that was taken",
       "Download XM \"GAME.ZIP\"\r\n",
       {true, 100, "", {{"GAME-1.ZIP", 100}}},
       {"GAME-1.ZIP received with Xmodem"},
       {},
       "",
       "GAME-1.ZIP (100 bytes)"},
      {"the sender's own name",
       "Download YM \"GAME.ZIP\"\r\n",
       {true, 7, "", {{"OTHER.ZIP", 7}}},
       {"OTHER.ZIP received with Ymodem"},
       {},
       "",
       "OTHER.ZIP (7 bytes)"},
      {"a batch of two",
       "Download YM \"GAME.ZIP\"\r\n",
       {true, 3, "", {{"A.ZIP", 1}, {"B.ZIP", 2}}},
       {"A.ZIP received with Ymodem", "B.ZIP received with Ymodem"},
       {},
       "",
       "B.ZIP (2 bytes)"},
      {"a batch whose second file fails after the first was saved",
       "Download YM \"GAME.ZIP\"\r\n",
       {false,
        1,
        "cannot write B.ZIP: No space left on device (error 61)",
        {{"A.ZIP", 1}},
        "B.ZIP"},
       {"A.ZIP received with Ymodem"},
       {"B.ZIP not received"},
       "received only A.ZIP: cannot write B.ZIP: No space left on device (error 61)",
       "B.ZIP: cannot write B.ZIP: No space left on device (error 61)"},
      {"a file short of its size",
       "Download YM \"GAME.ZIP\"\r\n",
       {false, 0, "the file ended after 128 of 300 bytes", {}, "OTHER.ZIP"},
       {},
       {"OTHER.ZIP not received"},
       "received nothing: the file ended after 128 of 300 bytes",
       "OTHER.ZIP: the file ended after 128 of 300 bytes"},
      {"nothing saved, the script's file",
       "Download XM \"GAME.ZIP\"\r\n",
       {false, 0, "cannot write GAME.ZIP: File too large (error 61)"},
       {},
       {"GAME.ZIP not received"},
       "received nothing: cannot write GAME.ZIP: File too large (error 61)",
       "GAME.ZIP: cannot write GAME.ZIP: File too large (error 61)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLine line;
    line.transfer = c.transfer;
    std::vector<Event> events;
    PlayResult result = Play(Parsed(c.script), line, events);
    EXPECT_EQ(result.received, c.received);
    EXPECT_EQ(result.missed, c.missed);
    EXPECT_EQ(result.failure ? result.failure->why : "", c.why);
    std::string logged;
    for (const Event& event : events) {
      // Each match overwrites the one before, so a batch is checked by its last line: of A.ZIP and
      // B.ZIP, B.ZIP is compared.
      if (event.kind == Event::kReceived || event.kind == Event::kNotReceived) logged = event.text;
    }
    EXPECT_EQ(logged, c.log);
    if (result.failure) {
      Verdict verdict;
      verdict.failure = result.failure;
      verdict.achieved = result.received;
      verdict.missed = result.missed;
      const std::string said = VerdictLine(verdict);
      for (const std::string& name : c.received) EXPECT_NE(said.find(name), std::string::npos);
      // The verdict may say "received nothing" exactly when no file was saved. With A.ZIP saved
      // and B.ZIP failed it has to name A.ZIP and must not use those words.
      EXPECT_EQ(said.find("received nothing") != std::string::npos, c.received.empty()) << said;
    }
  }
}

TEST(Interpreter, AnEchoIsKeptForTheTranscriptWhereAWaitMatchedOnIt) {
  ScriptedLine line;
  line.Echoes(seconds(1), "ANN LEE\r\n");
  line.Arrives(seconds(2), "Password? ");
  line.Echoes(seconds(3), "....\r\n");
  line.Arrives(seconds(4), "Command? ");
  std::vector<Event> events;
  // "N L" occurs only in the echo of "ANN LEE", so that echo is marked as matched on. "Command?"
  // is found in the board's text, which leaves the echoed dots unmarked.
  PlayResult result = Play(Parsed("timeout 30 out\r\nsend \"ANN LEE |\"\r\nwaitfor \"N L\"\r\n"
                                  "waitfor \"Command?\"\r\nstop\r\nout:\r\n"),
                           line, events);
  EXPECT_FALSE(result.failure);
  std::vector<std::pair<std::string, bool>> echoes;
  for (const Event& event : events) {
    if (event.kind == Event::kEcho) echoes.push_back({event.text, event.matchedOn});
  }
  const std::vector<std::pair<std::string, bool>> expected = {{"ANN LEE\r\n", true},
                                                              {"....\r\n", false}};
  EXPECT_EQ(echoes, expected);
}

// Events by letter: the same letter is the same event. A fold reads "A3"
// for a run of three, and "(2x4)" for the two events before it coming
// round four times more.
std::string Folded(const std::string& letters) {
  std::vector<Event> events;
  for (char letter : letters) {
    Event event;
    event.kind = Event::kNote;
    event.text = std::string(1, letter);
    events.push_back(event);
  }
  // The folding changes the list in place: what is read back below is what is left of it, with
  // counts in `times` and rounds in kRepeat events.
  FoldRepeats(events);
  std::string folded;
  for (const Event& event : events) {
    if (!folded.empty()) folded += ' ';
    if (event.kind == Event::kRepeat) {
      folded += "(" + std::to_string(event.cycle) + "x" + std::to_string(event.times) + ")";
    } else {
      folded += event.text + (event.times > 1 ? std::to_string(event.times) : "");
    }
  }
  return folded;
}

TEST(Interpreter, RepeatedEventsFold) {
  // The cycle counts events after equal neighbours have been folded: AABAAB becomes A2 B, and its
  // second round is (2x1), not (3x1). A round that is cut short is not folded, so the last A of
  // ABABA stands by itself.
  const std::pair<std::string, std::string> cases[] = {
      {"ABC", "A B C"},
      {"AAAB", "A3 B"},
      {"ABABAB", "A B (2x2)"},
      {"XABCABCY", "X A B C (3x1) Y"},
      {"AABAAB", "A2 B (2x1)"},
      {"ABABA", "A B (2x1) A"},
      // The run that covers most wins over a shorter one inside it.
      {"ABABCABABC", "A B A B C (5x1)"},
  };
  for (const auto& [letters, folded] : cases) EXPECT_EQ(Folded(letters), folded) << letters;
}

TEST(Interpreter, SeveralTimeOutsAreToldFirstLastAndTheEnd) {
  ScriptedLine quiet;
  std::vector<Event> events;
  PlayResult result =
      Play(Parsed("timeout 60 again\r\nagain:\r\nwaitfor \"never\"\r\n"), quiet, events);
  ASSERT_TRUE(result.failure);
  const Failure& failure = *result.failure;
  EXPECT_EQ(failure.line, 3);
  EXPECT_EQ(failure.at, seconds(60));
  EXPECT_EQ(failure.laterTimeouts, 119);
  EXPECT_EQ(failure.lastTimeoutAt, kMaxCall);
  EXPECT_EQ(failure.end, "the script was still running after two hours");
  Verdict verdict;
  verdict.length = result.length;
  verdict.failure = result.failure;
  EXPECT_EQ(
      VerdictLine(verdict),
      "verdict: fails at line 3 after 120:00: at 01:00 waited 60 s for \"never\" while the "
      "other side was quiet; the script then jumped to again:; 119 more waits timed out, the "
      "last at 120:00 on line 3: waited 60 s for \"never\" while the other side was quiet; in "
      "the end the script was still running after two hours");
  // The loop of wait, time-out and jump is shown once, and how often it came round.
  // The 120th wait ran out at the limit and jumped no more.
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[4].kind, Event::kRepeat);
  EXPECT_EQ(events[4].cycle, 3);
  // The three events before the fold are the first round and 118 more follow, 119 rounds with a
  // jump; the 120th wait had none.
  EXPECT_EQ(events[4].times, 118);
}

TEST(Interpreter, LoopsAndDeadLinesEnd) {
  ScriptedLine looping;
  std::vector<Event> events;
  // The carrier is up from the start and nothing drops it, so IfOnline jumps every time.
  PlayResult loop = Play(Parsed("again:\r\nIfOnline again\r\n"), looping, events);
  ASSERT_TRUE(loop.failure);
  EXPECT_EQ(loop.failure->why,
            "jumped back until 10000 statements had run again, without ending: the script loops");
  EXPECT_EQ(loop.failure->line, 2) << "the jump that makes the loop";
  ASSERT_EQ(events.size(), 1u) << "the jumps fold into one";
  // A round is two statements, the label and the jump. The first jump starts the count, and 10000
  // statements more make 5000 further jumps.
  EXPECT_EQ(events[0].times, 5001);

  // A script that only runs on is no loop, however long.
  std::string straight;
  // Three times the limit, so a check that counted all statements, not just those run after a jump
  // back, would fail here.
  for (int i = 0; i < 3 * kMaxStatementsAgain; ++i) straight += "CLEAR\r\n";
  ScriptedLine runsOn;
  events.clear();
  EXPECT_FALSE(Play(Parsed(straight), runsOn, events).failure);
  // Nor is one that jumps back a few times before it runs on.
  ScriptedLine retries;
  events.clear();
  retries.Arrives(seconds(5), "x");
  // The 1 s waits run out and jump back until "x" comes at 5 s. The long straight part then
  // follows those jumps and still must not be taken for a loop.
  PlayResult retried =
      Play(Parsed("timeout 1 again\r\nagain:\r\nwaitfor \"x\"\r\n" + straight), retries, events);
  ASSERT_TRUE(retried.failure) << "a time-out is where a call goes wrong";
  EXPECT_EQ(retried.failure->why, "waited 1 s for \"x\" while the other side was quiet");
  EXPECT_EQ(retried.failure->end, "") << "the script ran to its end";

  ScriptedLine dead;
  events.clear();
  PlayResult forever = Play(Parsed("HangUp\r\nwaitfor \"x\"\r\n"), dead, events);
  ASSERT_TRUE(forever.failure);
  EXPECT_EQ(forever.failure->line, 2);
  EXPECT_EQ(forever.length, Micros(0)) << "a wait without a time-out on a dead line ends at once";

  ScriptedLine quiet;
  events.clear();
  // The same wait on a live line: with no time-out set and nothing arriving, only the limit on the
  // length of a call ends it.
  PlayResult longest = Play(Parsed("waitfor \"x\"\r\n"), quiet, events);
  ASSERT_TRUE(longest.failure);
  EXPECT_EQ(longest.length, kMaxCall);
}

}  // namespace
}  // namespace lw::run
