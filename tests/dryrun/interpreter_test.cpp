// The interpreter against a line that is no board: pieces of text that arrive
// at set moments, and a record of what the script typed.
#include "dryrun/interpreter.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace lw::dryrun {
namespace {

using std::chrono::seconds;

// Plays the far end of a call on a virtual clock, so waits of many seconds cost no real time. The
// clock moves only in Receive and ReceiveFile, and both look only at the front of the queue, so
// arrivals must be queued in time order. What the script sends piles up in `typed` and never
// causes a reply.
class ScriptedLine : public Line {
 public:
  // `text` arrives at `at` from the start of the call.
  void Arrives(Micros at, std::string text) {
    Arrival arrival;
    // Copied here, because the next line moves `text` away.
    arrival.text = text;
    arrival.shown = std::move(text);
    arrival.at = at;
    arrivals_.push_back(std::move(arrival));
  }
  std::string typed;
  bool transferOk = false;

  Micros Now() const override { return now_; }
  bool Carrier() const override { return carrier_; }
  void Dial(std::string_view) override {}
  void HangUp() override { carrier_ = false; }
  void Send(std::string_view bytes) override { typed += bytes; }
  // Hands over one arrival per call if it is due by the deadline; otherwise the clock jumps to the
  // deadline, which is how a time-out passes. The max keeps time from running back: text due at 5
  // s but fetched at 10 s leaves the clock at 10 s.
  std::optional<Arrival> Receive(Micros deadline) override {
    if (!arrivals_.empty() && arrivals_.front().at <= deadline) {
      Arrival arrival = arrivals_.front();
      arrivals_.pop_front();
      now_ = std::max(now_, arrival.at);
      return arrival;
    }
    now_ = std::max(now_, deadline);
    return std::nullopt;
  }
  Transfer ReceiveFile(const lines::ProtocolCode&, std::string_view,
                       std::vector<Arrival>& taken) override {
    // A transfer takes ten virtual seconds, and everything due by its end moves to `taken`, so no
    // later Receive can return it.
    now_ += seconds(10);
    while (!arrivals_.empty() && arrivals_.front().at <= now_) {
      taken.push_back(arrivals_.front());
      arrivals_.pop_front();
    }
    return {transferOk, transferOk ? 100 : 0, transferOk ? "" : "no sender"};
  }
  std::string Asking() const override { return "the other side was quiet"; }

 private:
  std::deque<Arrival> arrivals_;
  Micros now_{0};
  bool carrier_ = true;
};

Script Parsed(const std::string& bytes) {
  ReadResult read = ParseScript(bytes, "T.SCR");
  // EXPECT, not ASSERT, since ASSERT cannot be used in a function that returns a value; a failed
  // parse goes on with an empty script.
  EXPECT_TRUE(read.script) << read.error;
  return read.script ? *read.script : Script{};
}

TEST(Interpreter, AWaitSeesOnlyWhatCameSinceThePreviousMatch) {
  ScriptedLine line;
  line.Arrives(seconds(1), "one two");
  line.Arrives(seconds(2), " thr");
  line.Arrives(seconds(3), "ee");
  std::vector<Event> events;
  // "two" matches at 1 s, and "three" at 3 s, joined from " thr" and "ee". The wait for "one" then
  // starts at 3 s and runs out at 33 s.
  PlayResult result = Play(Parsed("timeout 30 out\r\nwaitfor \"two\"\r\nwaitfor \"three\"\r\n"
                                  "waitfor \"one\"\r\nstop\r\nout:\r\n"),
                           line, events);
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(result.failure->line, 4) << "\"one\" came before the previous match";
  EXPECT_EQ(result.failure->why, "waited 30 s for \"one\" while the other side was quiet");
  EXPECT_EQ(result.failure->jumpedTo, "out");
  EXPECT_EQ(line.Now(), seconds(33));
}

TEST(Interpreter, TheBarIsEnterAndAQuoteEndsTheText) {
  ScriptedLine line;
  std::vector<Event> events;
  // The second line's text ends at the quote before HI, so its bar is dropped too and no final
  // "\r" is typed.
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
  PlayResult result = Play(Parsed("Download YM \"F\"\r\nstop\r\n"), line, events);
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(result.failure->line, 1);
  EXPECT_EQ(result.failure->why, "received nothing: no sender");

  ScriptedLine good;
  good.transferOk = true;
  events.clear();
  result = Play(Parsed("Download YM \"F\"\r\n"), good, events);
  EXPECT_FALSE(result.failure);
  EXPECT_EQ(result.received, std::vector<std::string>{"F received with Ymodem"});
}

TEST(Interpreter, LoopsAndDeadLinesEnd) {
  ScriptedLine looping;
  std::vector<Event> events;
  // The carrier stays up and no statement moves the clock, so only the statement count can end
  // this loop.
  PlayResult loop = Play(Parsed("again:\r\nIfOnline again\r\n"), looping, events);
  ASSERT_TRUE(loop.failure);
  EXPECT_EQ(loop.failure->why, "ran 10000 statements without ending: the script loops");

  ScriptedLine dead;
  events.clear();
  PlayResult forever = Play(Parsed("HangUp\r\nwaitfor \"x\"\r\n"), dead, events);
  ASSERT_TRUE(forever.failure);
  EXPECT_EQ(forever.failure->line, 2);
  EXPECT_EQ(forever.length, Micros(0)) << "a wait without a time-out on a dead line ends at once";

  ScriptedLine quiet;
  events.clear();
  // With the carrier up and no time-out set, the wait lasts until the limit on the call's length.
  PlayResult longest = Play(Parsed("waitfor \"x\"\r\n"), quiet, events);
  ASSERT_TRUE(longest.failure);
  EXPECT_EQ(longest.length, kMaxCall);
}

}  // namespace
}  // namespace lw::dryrun
