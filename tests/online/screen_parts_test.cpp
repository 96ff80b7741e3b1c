// The pieces of the call's screen that stand alone: the keys' bytes, the
// status line and the scroll-back.
#include <gtest/gtest.h>

#include "online/board_keys.h"
#include "online/scroll_back.h"
#include "online/status_line.h"

namespace lw::online {
namespace {

TEST(BoardKeys, EachKeySendsItsBytesOrIsACommand) {
  struct Case {
    Key key;
    Command command;
    std::string bytes;
  };
  const Case cases[] = {
      {'a', Command::kNone, "a"},
      {0x84, Command::kNone, "\x84"},  // a code page 437 letter as its byte
      {kEnter, Command::kNone, "\r"},
      {kBackspace, Command::kNone, "\b"},
      {kTab, Command::kNone, "\t"},
      {kEscape, Command::kNone, "\x1b"},
      {kUpArrow, Command::kNone, "\x1b[A"},
      {kDownArrow, Command::kNone, "\x1b[B"},
      {kRightArrow, Command::kNone, "\x1b[C"},
      {kLeftArrow, Command::kNone, "\x1b[D"},
      {kHome, Command::kNone, "\x1b[H"},
      {kEnd, Command::kNone, "\x1b[K"},
      {kInsert, Command::kNone, "\x1b[@"},
      {kDelete, Command::kNone, "\x7f"},
      {kPageDown, Command::kReceive, ""},
      {kPageUp, Command::kSend, ""},
      {AltKey('z'), Command::kHelp, ""},
      {AltKey('h'), Command::kHangUp, ""},
      {AltKey('x'), Command::kExit, ""},
      {AltKey('g'), Command::kRunScript, ""},
      {AltKey('l'), Command::kCapture, ""},
      {AltKey('b'), Command::kScrollBack, ""},
      {AltKey('c'), Command::kClear, ""},
      // Nothing for a key with no byte: a function key, one the PC lacks.
      {FunctionKey(1), Command::kNone, ""},
      {kOtherKey, Command::kNone, ""},
      {AltKey('q'), Command::kNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const KeyAction action = ActionOf(c.key);
    EXPECT_EQ(action.command, c.command);
    EXPECT_EQ(action.bytes, c.bytes);
  }
}

TEST(StatusLine, TellsTheCallAtAGlanceInEightyColumns) {
  Status status;
  status.address = "bbs.example.org:23";
  status.online = std::chrono::seconds(432);
  EXPECT_EQ(OnlineTime(status.online), "Online 07:12");
  EXPECT_EQ(OnlineTime(std::chrono::seconds(6000 * 60 + 5)), "Online 6000:05");
  const std::string bar = " \xb3 ";
  EXPECT_EQ(StatusText(status), "Alt-Z for Help" + bar + "ANSI" + bar + "bbs.example.org:23" + bar +
                                    "Online 07:12" + std::string(80 - 57, ' '));
  status.capturing = true;
  status.script = "MYBOARD.SCR";
  status.scriptLine = 14;
  // The address gives way to the script, never below nine characters.
  EXPECT_EQ(StatusText(status), "Alt-Z for Help" + bar + "ANSI" + bar + "bbs.exam~" + bar +
                                    "Online 07:12" + bar + "Capture" + bar + "MYBOARD.SCR line 14");
  status.offline = "Offline: the board hung up";
  status.capturing = false;
  status.script.clear();
  EXPECT_NE(StatusText(status).find("Offline: the board hung up"), std::string::npos);
  EXPECT_EQ(StatusText(status).find("Online"), std::string::npos);

  Video video;
  DrawStatusLine(video, status);
  EXPECT_EQ(video.CharAt(25, 1), 'A');
  EXPECT_EQ(video.AttrAt(25, 1), 14);  // the key yellow
  EXPECT_EQ(video.AttrAt(25, 7), 10);  // its words light green
  EXPECT_EQ(video.CharAt(25, 16), 179);
  EXPECT_EQ(video.AttrAt(25, 16), 12);  // the bar light red
  EXPECT_EQ(video.CharAt(24, 1), ' ');  // row 24 untouched
}

TEST(ScrollBack, KeepsTheLastFiveHundredLinesAboveTheScreen) {
  Video board;
  for (int row = 1; row <= ScrollBack::kRows; ++row) board.Set(row, 1, 'a' + row - 1, 7);
  ScrollBack back;
  for (int i = 0; i < 600; ++i) {
    ansi::Emulator::Row row;
    row.fill(Video::Blank(7));
    row[0] = Video::MakeCell('0' + i % 10, 7);
    row[1] = Video::MakeCell('0' + i / 100, 7);
    back.Add(row);
  }
  EXPECT_EQ(back.Deepest(), ScrollBack::kLines);
  Video out;
  back.Draw(out, board, 0);
  EXPECT_EQ(out.CharAt(1, 1), 'a');
  EXPECT_EQ(out.CharAt(24, 1), 'x');
  back.Draw(out, board, 1);
  EXPECT_EQ(out.CharAt(1, 1), '9');  // line 599, the newest that left the screen
  EXPECT_EQ(out.CharAt(2, 1), 'a');
  back.Draw(out, board, 10'000);  // no further than the oldest kept: line 100
  EXPECT_EQ(out.CharAt(1, 1), '0');
  EXPECT_EQ(out.CharAt(1, 2), '1');
  EXPECT_EQ(out.CharAt(25, 1), ' ');  // the status line is not the view's
}

}  // namespace
}  // namespace lw::online
