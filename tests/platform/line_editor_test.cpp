/*
 * Feeds queued keys from a VirtualHost to ReadLine and ReadField, then checks both the returned
 * text and the cells left on the video screen. The keys, Enter included, are queued before the
 * read starts, because the read runs on the same thread and ends at Enter. CutField is tested
 * alone on plain strings; the password test shows ReadField returning just the first field while
 * the echo covers everything typed.
 */
#include "platform/line_editor.h"

#include <gtest/gtest.h>

#include "support/screen_reader.h"
#include "support/virtual_host.h"

namespace lw {
namespace {

using test::TextAt;
using test::VirtualHost;

// Leading spaces and tabs are skipped, then the field runs to the first comma, or to the closing
// quote if it opens with one. Only the leading blanks go: "ONE  ,TWO" gives "ONE  ".
TEST(CutField, TakesTheFirstFieldOfTheLine) {
  struct Case {
    const char* line;
    const char* field;
  };
  const Case cases[] = {
      {"MYBOARD", "MYBOARD"},
      {"   MYBOARD", "MYBOARD"},
      {"\t \tMYBOARD", "MYBOARD"},
      {"MYBOARD   ", "MYBOARD   "},  // blanks before the end stay
      {"ONE,TWO", "ONE"},
      {"ONE  ,TWO", "ONE  "},
      {",TWO", ""},
      {"", ""},
      {"     ", ""},
      {"\"A, B\" rest", "A, B"},  // a quoted field keeps its comma, drops its quotes
      {"  \"A, B", "A, B"},       // no closing quote: the rest of the line
      {"\"\"", ""},
      {"AB\"C,D", "AB\"C"},  // a quote inside a field is an ordinary character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutField(c.line), c.field) << "line: [" << c.line << "]";
  }
}

struct EditCase {
  const char* name;
  std::vector<Key> keys;  // Enter is added at the end
  const char* line;
  const char* screen;  // what stands after the prompt
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EditCase; without it a failing case is printed as raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

class LineEditor : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditor, EditsAndEchoes) {
  const EditCase& c = GetParam();
  VirtualHost host;
  Pc pc(host);
  for (Key key : c.keys) host.Press(key);
  host.Press(kEnter);
  pc.console.Locate(19, 7);
  pc.console.Color(7);
  std::string line = ReadLine(pc, "SCRIPT FILENAME");
  EXPECT_EQ(line, c.line);
  // The 15-character prompt and "? " fill columns 7 to 23, so typed text starts at column 24.
  EXPECT_EQ(TextAt(pc.video, 19, 7, 17), "SCRIPT FILENAME? ");
  std::string shown = c.screen;
  // One cell more than the text is read, to prove that erased characters are blanked: "abc" and a
  // Backspace must leave "ab" and a space.
  EXPECT_EQ(TextAt(pc.video, 19, 24, static_cast<int>(shown.size()) + 1), shown + " ");
  EXPECT_EQ(pc.console.row(), 20);
  EXPECT_EQ(pc.console.col(), 1);
  EXPECT_FALSE(pc.console.cursorVisible);
}

std::vector<Key> Keys(std::string_view text) {
  return {text.begin(), text.end()};
}
std::vector<Key> Join(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditor,
    ::testing::Values(EditCase{"Plain", Keys("abc"), "abc", "abc"},
                      EditCase{"Backspace", Join(Keys("abc"), {kBackspace}), "ab", "ab"},
                      EditCase{"LeftArrow", Join(Keys("abc"), {kLeftArrow, kLeftArrow}), "a", "a"},
                      EditCase{"BackspaceOnEmpty", Join({kBackspace}, Keys("x")), "x", "x"},
                      EditCase{"EscapeClearsAll", Join(Join(Keys("abc"), {kEscape}), Keys("d")),
                               "d", "d"},
                      EditCase{"OtherKeysIgnored", {'a', kOtherKey, 7, 200, 127, 'b'}, "ab", "ab"},
                      EditCase{"Blanks", Keys(" a b "), " a b ", " a b "}),
    [](const auto& info) { return info.param.name; });

TEST(LineEditor, KeepsAtMost255Characters) {
  VirtualHost host;
  Pc pc(host);
  host.Type(std::string(300, 'x'));
  host.Press(kEnter);
  pc.console.Locate(1, 1);
  // The last 45 of the 300 characters are dropped, yet Enter still ends the line.
  EXPECT_EQ(ReadLine(pc, "P"), std::string(255, 'x'));
}

TEST(LineEditor, PasswordEchoesAsterisks) {
  VirtualHost host;
  Pc pc(host);
  host.Type("se,cret\b\r");
  pc.console.Locate(11, 1);
  pc.console.Color(14);
  // Backspace removes the "t", leaving "se,cre": six asterisks on the screen, but the field ends
  // at the comma.
  EXPECT_EQ(ReadField(pc, "System Password", Echo::kAsterisks), "se");
  EXPECT_EQ(TextAt(pc.video, 11, 1, 24), "System Password? ****** ");
  EXPECT_EQ(pc.video.AttrAt(11, 18), 14);
}

TEST(LineEditor, CursorShowsOnlyWhileTyping) {
  VirtualHost host;
  Pc pc(host);
  std::vector<bool> visible;
  host.beforeKey = [&](const Video&, const Console& console) {
    visible.push_back(console.cursorVisible);
  };
  host.Type("a\r");
  ReadLine(pc, "P");
  // One entry for each key waited for: the "a" and the Enter.
  EXPECT_EQ(visible, (std::vector<bool>{true, true}));
  EXPECT_FALSE(pc.console.cursorVisible);
}

TEST(LineEditor, BackspaceAcrossAWrappedRow) {
  VirtualHost host;
  Pc pc(host);
  pc.console.Locate(5, 70);
  host.Type("0123456789AB");  // the prompt takes columns 70-72, typing wraps at 80
  host.Press(kBackspace);
  host.Press(kBackspace);
  host.Press(kBackspace);
  host.Press(kBackspace);
  host.Press(kBackspace);
  host.Press(kEnter);
  // Columns 73 to 80 take "01234567" and the next row "89AB". Four Backspaces clear that row; the
  // fifth must step back up to column 80 and remove the "7".
  EXPECT_EQ(ReadLine(pc, "P"), "0123456");
  EXPECT_EQ(TextAt(pc.video, 5, 73, 8), "0123456 ");
  EXPECT_EQ(TextAt(pc.video, 6, 1, 4), "    ");
}

}  // namespace
}  // namespace lw
