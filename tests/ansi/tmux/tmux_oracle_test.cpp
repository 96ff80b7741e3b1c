// tmux as the oracle: a board's screen drawn by our emulator and by tmux in
// an 80 x 24 pane must show the same characters in the same colours. The
// stream keeps to what both emulations mean the same way: no FF (a line feed
// to tmux), no bare control glyphs (tmux drops them), no wrap pending at the
// end (tmux places that cursor past column 80), no sequence tmux carries out
// and ours swallows.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ansi/emulator.h"
#include "platform/cp437.h"
#include "support/temp_dir.h"

namespace lw::ansi {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The board's bytes as a UTF-8 terminal needs them: code page 437 above 127
// turned into its Unicode; everything below (the sequences too) as it is.
std::string ToUtf8(const std::string& cp437) {
  std::string out;
  for (unsigned char b : cp437)
    out += b < 0x80 ? std::string(1, static_cast<char>(b)) : Utf8(Cp437ToUnicode()[b]);
  return out;
}

std::string Repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// A board's log-on screen and then some: every colour, a frame, cursor moves,
// erasing, inserted and deleted lines, a line that wraps, and scrolling.
std::string BoardStream() {
  std::string s = "\x1b[0m\x1b[2J\x1b[H";
  s += "\x1b[1;33;44m\xC9" + Repeat("\xCD", 30) + "\xBB\x1b[0m\r\n";
  s += "\x1b[1;33;44m\xBA\x1b[1;37m    The Oracle Board BBS      \x1b[33m\xBA\x1b[0m\r\n";
  s += "\x1b[1;33;44m\xC8" + Repeat("\xCD", 30) + "\xBC\x1b[0m\r\n";
  // Every foreground on every background, plain and bright.
  for (int bright = 0; bright < 2; ++bright) {
    for (int f = 30; f <= 37; ++f) {
      for (int b = 40; b <= 47; ++b) {
        s += "\x1b[" + std::string(bright ? "1;" : "") + std::to_string(f) + ";" +
             std::to_string(b) + "m" + static_cast<char>('a' + (f - 30) + (b - 40));
      }
    }
    s += "\x1b[0m\r\n";
  }
  // The other renditions and their undoing.
  s += "\x1b[32;41mgr\x1b[7mREV\x1b[27mgr \x1b[8mhidden\x1b[28m shown \x1b[5mblink\x1b[25m still";
  s += " \x1b[1mbold\x1b[22mnot \x1b[39mdeffg\x1b[49m defbg "
       "\x1b[35;46m\x1b[mreset\x1b[1;34m\x1b[0mzero\r\n";
  s += "\x1b[36;1;5mmany\x1b[;33m empty first\x1b[0m\r\n";
  // Box characters and the upper half of code page 437.
  s += "\xDA\xC4\xC2\xC4\xBF \xB0\xB1\xB2\xDB \x80\x81\x82\x9B\xE1\xE3\xF1\xFD\xFE\r\n";
  s += "\xC0\xC4\xC1\xC4\xD9 caf\x82 na\xEFve \xAB\xBB \x9C\x9D\r\n";
  // Cursor moves.
  s += "\x1b[12;60HAt 12,60\x1b[3AUp3\x1b[2BDn2\x1b[5CRt5\x1b[12DLt12\x1b[20GCol20\x1b[15dRow15";
  s += "\x1b[s\x1b[1;70Hsaved\x1b[uBack\x1b[;75fF\x1b[0;0H\x1b[99;99H\x1b[18;40H";
  // Tabs, backspace, bells and NULs.
  s += "\r\x1b[16Ba\tb\tc\x1b[1;74H\tT\x1b[16;1Hxyz\b\bQ\a\0\0\a!"s;
  // Erasing within lines and the screen.
  s += "\x1b[17;1H" + Repeat("=", 80) + "\x1b[17;20H\x1b[K\x1b[18;1H" + Repeat("-", 80) +
       "\x1b[18;30H\x1b[1K";
  s += "\x1b[19;1H" + Repeat("+", 80) + "\x1b[19;5H\x1b[2K\x1b[19;1HK2 done";
  // Inserting and deleting lines.
  s += "\x1b[20;1Hline 20\x1b[21;1Hline 21\x1b[22;1Hline 22\x1b[23;1Hline 23";
  s += "\x1b[21;1H\x1b[2L\x1b[21;1Hnew 21\x1b[20;1H\x1b[M\x1b[24;10H\x1b[L\x1b[22;1H\x1b[M";
  // A line that runs past column 80, then scrolling at the bottom.
  s += "\x1b[44m\x1b[10;1H" + Repeat("wrap ", 17) + "\x1b[0m";
  s += "\x1b[24;1H\x1b[33mbottom 1\r\n\x1b[42;30mbottom 2\x1b[0m";
  // Sequences both read over.
  s += "\x1b[?25l\x1b[?25h\x1b(B\x1b[>q\x1b[4l \x1b[1;31mend\x1b[0m";
  // Part of the screen cleared to its end, then the last words.
  s += "\x1b[23;40H\x1b[J\x1b[21;1H\x1b[1;36mlast \x1b[0;31mORACLE-END";
  return s;
}

// What a capture gives for a cell: the character, and whether tmux named it.
struct PaneCell {
  int ch = ' ';
  int attr = 0x07;
  bool shown = false;
};

// Builds a PC attribute from the SGR state of a capture.
struct Rendition {
  int fore = 7;
  int back = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool hidden = false;
  int Attribute() const {
    static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int f = kPc[fore];
    int b = kPc[back];
    if (reverse) std::swap(f, b);
    int attr = hidden ? b : f | (bold ? 8 : 0);
    return attr | b << 4 | (blink ? 0x80 : 0);
  }
  void Apply(const std::vector<int>& params) {
    for (int p : params.empty() ? std::vector<int>{0} : params) {
      if (p == 0) *this = {};
      if (p == 1) bold = true;
      if (p == 5) blink = true;
      if (p == 7) reverse = true;
      if (p == 8) hidden = true;
      if (p == 22) bold = false;
      if (p == 25) blink = false;
      if (p == 27) reverse = false;
      if (p == 28) hidden = false;
      if (p >= 30 && p <= 37) fore = p - 30;
      if (p == 39) fore = 7;
      if (p >= 40 && p <= 47) back = p - 40;
      if (p == 49) back = 0;
    }
  }
};

std::vector<std::vector<PaneCell>> ParseCapture(const std::string& capture) {
  std::map<char32_t, int> fromUnicode;
  for (int b = 255; b >= 32; --b) fromUnicode[Cp437ToUnicode()[static_cast<size_t>(b)]] = b;
  std::vector<std::vector<PaneCell>> rows;
  Rendition state;
  std::istringstream lines(capture);
  for (std::string line; std::getline(lines, line);) {
    std::vector<PaneCell> row;
    for (size_t i = 0; i < line.size();) {
      auto b = static_cast<unsigned char>(line[i]);
      if (b == 0x1b && i + 1 < line.size() && line[i + 1] == '[') {
        size_t end =
            line.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz@`{|}~", i + 2);
        std::vector<int> params;
        std::string body = line.substr(i + 2, end - i - 2);
        if (line[end] == 'm') {
          std::istringstream parts(body);
          for (std::string part; std::getline(parts, part, ';');)
            params.push_back(part.empty() ? 0 : std::stoi(part));
          state.Apply(params);
        }
        i = end + 1;
        continue;
      }
      char32_t c = b;
      int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
      if (extra) c = b & (0x3F >> extra);
      for (int k = 1; k <= extra; ++k)
        c = (c << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
      i += static_cast<size_t>(extra) + 1;
      auto found = fromUnicode.find(c);
      row.push_back({found == fromUnicode.end() ? '?' : found->second, state.Attribute(), true});
    }
    rows.push_back(row);
  }
  return rows;
}

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(("env -u TMUX " + command).c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(EmulatorAgainstTmux, DrawsTheBoardsScreenAsTmuxDoes) {
  const std::string stream = BoardStream();
  Video video;
  Emulator emulator(video);
  emulator.Feed(stream);

  test::TempDir dir;
  {
    std::ofstream(dir.File("stream.ans"), std::ios::binary) << ToUtf8(stream);
    std::ofstream(dir.File("tmux.conf")) << "set -g status off\n";
  }
  const std::string socket = "lw-ansi-oracle-" + std::to_string(getpid());
  const std::string tmux = "tmux -u -L " + socket + " -f " + dir.File("tmux.conf") + " ";
  Shell(tmux + "new-session -d -x 80 -y 24 -s oracle \"stty -echo; cat '" + dir.File("stream.ans") +
        "'; sleep 60\"");
  std::string capture;
  for (auto until = std::chrono::steady_clock::now() + 20s;
       std::chrono::steady_clock::now() < until;) {
    capture = Shell(tmux + "capture-pane -p -e -N -t oracle");
    if (capture.find("ORACLE-END") != std::string::npos) break;
    std::this_thread::sleep_for(50ms);
  }
  std::this_thread::sleep_for(200ms);
  capture = Shell(tmux + "capture-pane -p -e -N -t oracle");
  std::string cursor =
      Shell(tmux + "display -p -t oracle '#{cursor_y} #{cursor_x} #{pane_height} #{pane_width}'");
  Shell(tmux + "kill-server");

  int cursorY = -1, cursorX = -1, height = 0, width = 0;
  std::istringstream(cursor) >> cursorY >> cursorX >> height >> width;
  ASSERT_EQ(height, 24) << "tmux gave no 80 x 24 pane: " << cursor;
  ASSERT_EQ(width, 80);
  ASSERT_NE(capture.find("ORACLE-END"), std::string::npos) << capture;

  std::vector<std::vector<PaneCell>> pane = ParseCapture(capture);
  ASSERT_EQ(pane.size(), 24u) << capture;
  int differences = 0;
  for (int r = 1; r <= 24; ++r) {
    const std::vector<PaneCell>& row = pane[static_cast<size_t>(r - 1)];
    for (int c = 1; c <= 80; ++c) {
      PaneCell theirs =
          static_cast<size_t>(c) <= row.size() ? row[static_cast<size_t>(c - 1)] : PaneCell{};
      int ch = video.CharAt(r, c);
      int attr = video.AttrAt(r, c);
      bool same = ch == theirs.ch;
      // A blank shows only its background; cells tmux cleared and left out
      // of the capture show nothing of their colour.
      if (theirs.shown && ch != ' ') same = same && attr == theirs.attr;
      if (theirs.shown && ch == ' ') same = same && (attr & 0x70) == (theirs.attr & 0x70);
      if (!same && ++differences <= 20) {
        ADD_FAILURE() << "row " << r << " column " << c << ": ours " << ch << " in " << attr
                      << ", tmux's " << theirs.ch << " in " << theirs.attr;
      }
    }
  }
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(emulator.CursorRow(), cursorY + 1);
  EXPECT_EQ(emulator.CursorCol(), cursorX + 1);
  // Not two blank screens agreeing.
  int drawn = 0;
  for (int r = 1; r <= 24; ++r) {
    for (int c = 1; c <= 80; ++c) drawn += video.CharAt(r, c) != ' ';
  }
  EXPECT_GT(drawn, 400);
}

}  // namespace
}  // namespace lw::ansi
