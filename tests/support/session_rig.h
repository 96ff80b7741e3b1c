#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"
#include "screen/windows.h"
#include "script/answers.h"
#include "script/script_file.h"
#include "script/session.h"
#include "support/screen_reader.h"
#include "support/virtual_host.h"

namespace lw::test {

// One question's world: a virtual PC, the window stack, fresh answers and an
// open script file "T.SCR", as the main cycle would hand them over.
struct SessionRig {
  VirtualHost host;
  Pc pc{host};
  WindowStack windows;
  LogonAnswers answers;
  ScriptFile script;
  Session s{pc, windows, answers, script};

  SessionRig() {
    answers.protocolChoice = "Z";
    script.Create(host.files, "T.SCR");
  }
  std::vector<std::string> Lines() const { return host.files.Lines("T.SCR"); }
  const Video& video() const { return pc.video; }
  // Key reads and waits in order: "K" a key read, "W" a one-second wait,
  // "w" any other wait. Shows where a pause falls between two questions.
  std::string Trace() const {
    std::string trace;
    for (const VirtualHost::Event& event : host.events) {
      if (event.kind == VirtualHost::Event::kKeyRead) trace += 'K';
      if (event.kind == VirtualHost::Event::kWait) {
        trace += event.duration == std::chrono::seconds(1) ? 'W' : 'w';
      }
    }
    return trace;
  }
};

// A question's world that keeps the screen as it stood at every key read;
// with `openScript` the script file "T.SCR" is already created.
struct WatchedRig {
  VirtualHost host;
  Pc pc{host};
  WindowStack windows;
  LogonAnswers answers;
  ScriptFile script;
  Session s{pc, windows, answers, script};
  std::vector<Video> seen;

  explicit WatchedRig(bool openScript = false) {
    host.beforeKey = [this](const Video& video, const Console&) { seen.push_back(video); };
    if (openScript) script.Create(host.files, "T.SCR");
  }
  std::vector<std::string> Lines() const { return host.files.Lines("T.SCR"); }
};

// `text` stands at row, col with every one of its cells in `attr`.
inline ::testing::AssertionResult ShowsAt(const Video& video, int row, int col,
                                          std::string_view text, int attr) {
  std::string shown = TextAt(video, row, col, static_cast<int>(text.size()));
  if (shown != text) {
    return ::testing::AssertionFailure() << "row " << row << " col " << col << " shows \"" << shown
                                         << "\", not \"" << text << "\"\n"
                                         << ScreenDump(video);
  }
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    if (video.AttrAt(row, col + i) != attr) {
      return ::testing::AssertionFailure()
             << "row " << row << " col " << col + i << " has attribute "
             << video.AttrAt(row, col + i) << ", not " << attr;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace lw::test
