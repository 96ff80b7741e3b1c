#include "driver/main_cycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/screen_checks.h"
#include "support/screen_reader.h"
#include "support/virtual_host.h"

namespace lw {
namespace {

using test::RowText;
using test::VirtualHost;
using namespace std::chrono_literals;

// Every question after the file name answered "n" (any key at the alarm
// note), names A and B, password pw; the closing key follows.
constexpr char kPassAfterName[] = "nnn nnnA\rB\rpw\rnnnnnn";

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The screen at every key read, in order.
struct KeyScreens {
  std::vector<Video> screens;
  explicit KeyScreens(test::VirtualHost& host) {
    host.beforeKey = [this](const Video& video, const Console&) { screens.push_back(video); };
  }
};

std::vector<std::chrono::nanoseconds> Waits(const test::VirtualHost& host) {
  std::vector<std::chrono::nanoseconds> waits;
  for (const auto& event : host.Events(test::VirtualHost::Event::kWait)) {
    waits.push_back(event.duration);
  }
  return waits;
}

TEST(MainCycle, KeyTypedDuringTheBannerStartsTheNameAndTheRunEndsInTheClosingScreens) {
  VirtualHost host;
  host.Type(std::string("LOGON\r") + kPassAfterName + "x");
  KeyScreens atKey(host);
  RunResult result = RunLogwright(host);

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.message, "");
  EXPECT_EQ(host.KeysLeft(), 0u);
  EXPECT_TRUE(host.files.Exists("LOGON.SCR"));
  EXPECT_EQ(host.files.OpenFiles(), 0);
  EXPECT_FALSE(host.files.Exists("ZELK30.ERR"));

  // Banner first: fourteen half seconds and three seconds; then the wipe.
  std::vector<std::chrono::nanoseconds> waits = Waits(host);
  ASSERT_GE(waits.size(), 15u + 13u + 6u);
  for (size_t i = 0; i < 14; ++i) EXPECT_EQ(waits[i], 500ms) << i;
  EXPECT_EQ(waits[14], 3s);
  for (size_t i = 15; i < 28; ++i) EXPECT_EQ(waits[i], 100ms) << i;
  // The closing screens' waits end the run.
  const std::vector<std::chrono::nanoseconds> closing = {4s, 4s, 1s, 4s, 3s, 3s};
  EXPECT_EQ(std::vector<std::chrono::nanoseconds>(waits.end() - 6, waits.end()), closing);

  // The title screen was up under the name box, its clock never drawn.
  ASSERT_FALSE(atKey.screens.empty());
  const Video& first = atKey.screens.front();
  test::ExpectTitleScreen(first);
  EXPECT_EQ(RowText(first, 1), std::string(80, ' '));
  EXPECT_EQ(test::TextAt(first, 17, 8, 16), " SCRIPT FILENAME");
}

TEST(MainCycle, QuestionMarkAtTheClosingPromptShowsTheStatsAndEndsAfterOneKey) {
  VirtualHost host;
  host.Type(std::string("logon\r") + kPassAfterName + "?k");
  KeyScreens atKey(host);
  RunResult result = RunLogwright(host);

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(host.KeysLeft(), 0u);
  const Video& last = atKey.screens.back();
  EXPECT_EQ(Trimmed(RowText(last, 3)), "Script File Name: LOGON.SCR");
  EXPECT_EQ(Trimmed(RowText(last, 4)), "       User Name: A B");
  EXPECT_EQ(Trimmed(RowText(last, 5)), "        Password: **");
  EXPECT_EQ(Trimmed(RowText(last, 15)), "Press Any Key to Continue.");
  // No closing screens after the stats.
  for (auto wait : Waits(host)) EXPECT_NE(wait, 4s);
}

TEST(MainCycle, EmptyNameEscapeQuitsAndAnyOtherKeyAsksAgain) {
  struct Case {
    const char* name;
    std::string keys;
    bool script;
  };
  const Case cases[] = {
      {"escape", "\r\x1b", false},
      {"resume", std::string("\r LOGON\r") + kPassAfterName + "x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualHost host;
    host.Type(c.keys);
    KeyScreens atKey(host);
    std::vector<Video> atThreeSeconds;
    host.onWait = [&](const Video& video, const Console&, std::chrono::nanoseconds d) {
      if (d == 3s) atThreeSeconds.push_back(video);
    };
    RunResult result = RunLogwright(host);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(host.KeysLeft(), 0u);
    EXPECT_EQ(host.files.Exists("LOGON.SCR"), c.script);
    // Key 2 answers the quit prompt on row 13.
    ASSERT_GE(atKey.screens.size(), 2u);
    EXPECT_EQ(Trimmed(RowText(atKey.screens[1], 13)),
              "             Press ESCape to Quit, or any other key to resume.");
    if (c.script) {
      ASSERT_GE(atKey.screens.size(), 3u);
      // The prompt is blanked and the name asked again in the same box.
      const Video& again = atKey.screens[2];
      EXPECT_EQ(Trimmed(RowText(again, 13)), "");
      test::ExpectTitleScreen(again);
      EXPECT_EQ(test::TextAt(again, 19, 7, 17), "SCRIPT FILENAME? ");
    } else {
      // The banner's 3 s, then the quit's: the title window is gone and the
      // screen beneath it shows.
      ASSERT_EQ(atThreeSeconds.size(), 2u);
      const Video& quitting = atThreeSeconds[1];
      EXPECT_EQ(Trimmed(RowText(quitting, 4)), "");
      EXPECT_EQ(Trimmed(RowText(quitting, 6)), "");
      EXPECT_NE(Trimmed(RowText(quitting, 25)), "");
      EXPECT_EQ(Waits(host).back(), 3s);
    }
  }
}

}  // namespace
}  // namespace lw
