#include "host/live_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/video.h"

namespace lw {
namespace {

using namespace std::chrono_literals;

// A host whose input is a script: each look at the input takes the next
// step (keys typed, the display's room changing), then sleeps to its wake
// as a real poll would, never longer than 5 ms.
class ScriptedHost : public LiveHost {
 public:
  struct Step {
    std::vector<Key> keys;
    bool fits = true;
    bool readable = false;  // the watched descriptor has something
  };
  std::vector<int> watchedAtPoll;
  std::deque<Step> steps;
  int polls = 0;
  int shows = 0;
  std::vector<std::pair<int, int>> tones;

  void Show() override { ++shows; }
  DateTime Now() override { return {}; }
  void Tone(int hz, int ticks) override { tones.push_back({hz, ticks}); }
  FileSystem& Files() override { throw std::logic_error("no files here"); }

  using LiveHost::WaitForRoom;
  void StartSmall() { fits_ = false; }

 protected:
  void PollOnce(Clock::time_point wake) override {
    ++polls;
    watchedAtPoll.push_back(watched());
    if (!steps.empty()) {
      Step step = steps.front();
      steps.pop_front();
      keys().Push(std::deque<Key>(step.keys.begin(), step.keys.end()));
      fits_ = step.fits;
      if (step.readable && watched() >= 0) MarkWatchedReady();
    } else if (!fits_) {
      throw std::runtime_error("polled for ever on a display too small");
    }
    std::this_thread::sleep_until(std::min(wake, Clock::now() + 5ms));
  }
  bool Fits() const override { return fits_; }

 private:
  bool fits_ = true;
};

TEST(LiveHost, KeysComeOutInTheOrderTyped) {
  ScriptedHost host;
  host.steps = {{{'a', 'b'}}, {{kEnter}}};
  EXPECT_EQ(host.ReadKey(), 'a');
  EXPECT_EQ(host.ReadKey(), 'b');
  EXPECT_EQ(host.ReadKey(), kEnter);
  // One showing for each of the three reads, though b was already queued when it was asked for.
  EXPECT_EQ(host.shows, 3);
}

TEST(LiveHost, AKeyTestLooksAtTheInputOnceEvenWithAKeyAtHand) {
  ScriptedHost host;
  host.steps = {{{'x'}}, {{'y'}}};
  EXPECT_TRUE(host.KeyWaiting(0ms));
  EXPECT_EQ(host.polls, 1);
  // The second look finds y behind x, the key still waiting.
  EXPECT_TRUE(host.KeyWaiting(1s));
  EXPECT_EQ(host.polls, 2);
  EXPECT_EQ(host.ReadKey(), 'x');
  EXPECT_EQ(host.ReadKey(), 'y');
}

TEST(LiveHost, AKeyTestAlsoEndsWhenTheWatchedDescriptorIsReadable) {
  ScriptedHost host;
  host.WatchAlso(7);
  host.steps = {{{}, true, false}, {{}, true, true}};
  const auto began = std::chrono::steady_clock::now();
  EXPECT_FALSE(host.KeyWaiting(10s));
  EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
  EXPECT_TRUE(host.WatchedReady());
  EXPECT_EQ(host.watchedAtPoll, (std::vector<int>{7, 7}));
  // A key read watches nothing, nor does the wait for room: a readable
  // socket must not wake them again and again.
  host.steps = {{{}, false, true}, {{'k'}, true, true}};
  EXPECT_EQ(host.ReadKey(), 'k');
  host.steps = {{{}, false, true}, {{'m'}, true, false}};
  EXPECT_TRUE(host.KeyWaiting(10s));
  EXPECT_EQ(host.watchedAtPoll, (std::vector<int>{7, 7, -1, -1, 7, -1}));
}

TEST(LiveHost, AKeyTestWithoutKeysLastsItsTimeout) {
  ScriptedHost host;
  auto start = LiveHost::Clock::now();
  EXPECT_FALSE(host.KeyWaiting(30ms));
  EXPECT_GE(LiveHost::Clock::now() - start, 30ms);
}

TEST(LiveHost, AWaitLastsItsTimeWhateverIsTyped) {
  ScriptedHost host;
  host.steps = {{{'a'}}, {{'b'}}};
  auto start = LiveHost::Clock::now();
  host.Wait(20ms);
  EXPECT_GE(LiveHost::Clock::now() - start, 20ms);
  EXPECT_EQ(host.ReadKey(), 'a');  // kept for the program
}

// Even a zero timeout does not end the test early: it polls on until the third step makes room.
// The key arriving with that step counts.
TEST(LiveHost, NothingReturnsWhileTheDisplayIsTooSmall) {
  ScriptedHost host;
  host.steps = {{{}, false}, {{}, false}, {{'a'}, true}};
  EXPECT_TRUE(host.KeyWaiting(0ms));
  EXPECT_EQ(host.polls, 3);
}

TEST(LiveHost, KeysTypedAtTheNoticeMidRunAnswerNothing) {
  ScriptedHost host;
  // B, L and Enter come while the display is too small and are dropped; J, typed after the room is
  // back, is the first key read.
  host.steps = {{{}, false}, {{'B', 'L'}, false}, {{kEnter}, false}, {{}, true}, {{'J'}}};
  EXPECT_EQ(host.ReadKey(), 'J');
}

TEST(LiveHost, WaitingForRoomDropsTheKeysTypedAtTheNotice) {
  ScriptedHost host;
  host.StartSmall();
  // The b arrives in the very poll that brings the room back, and WaitForRoom still drops it.
  host.steps = {{{'a'}, false}, {{'b'}, true}};
  EXPECT_TRUE(host.WaitForRoom());
  EXPECT_FALSE(host.KeyWaiting(0ms));
}

TEST(LiveHost, EscapeAtTheNoticeGivesUpWaitingForRoom) {
  ScriptedHost host;
  host.StartSmall();
  host.steps = {{{'a'}, false}, {{kEscape}, false}};
  EXPECT_FALSE(host.WaitForRoom());
  // The a does not end the wait, Escape in the second poll does, with the display still too small.
  EXPECT_EQ(host.polls, 2);
}

TEST(LiveHost, AFullKeyboardBufferBeepsOncePerOverflow) {
  ScriptedHost host;
  std::vector<Key> flood(KeyQueue::kCapacity + 10, 'a');
  host.steps = {{flood}, {{'b', 'c'}}, {{}}, {{'d'}}, {{'e', 'f', 'g'}}};
  host.Wait(0ms);  // the flood: the buffer full and ten keys lost
  ASSERT_EQ(host.tones.size(), 1u);
  EXPECT_EQ(host.tones[0], std::make_pair(1000, 2));
  EXPECT_EQ(host.ReadKey(), 'a');  // the flood goes on: b and c are lost
  EXPECT_EQ(host.ReadKey(), 'a');  // a look with nothing in it
  EXPECT_EQ(host.tones.size(), 1u);
  EXPECT_EQ(host.ReadKey(), 'a');  // d fits whole
  EXPECT_EQ(host.tones.size(), 1u);
  host.Wait(0ms);  // e and f fit, g is lost: a new overflow
  EXPECT_EQ(host.tones.size(), 2u);
}

}  // namespace
}  // namespace lw
