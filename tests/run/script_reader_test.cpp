// The reader: every form the writer writes, in any case, and the files that
// are no script, each with its message.
#include "run/script_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace lw::run {
using namespace std::string_literals;
namespace {

using lines::Form;

// Ends every line, the last one too, in CR LF, so that scripts built with it raise no line-end
// warnings.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Notes and spacers are statements too, so each line has its own entry and the index is always one
// less than the line number.
TEST(ScriptReader, ReadsEveryFormOfTheWorkedExample) {
  ReadResult read = ParseScript(CrLf(test::WorkedExampleLines()), "MYBOARD.SCR");
  ASSERT_TRUE(read.script) << read.error;
  const std::vector<Statement>& st = read.script->statements;
  ASSERT_EQ(st.size(), 36u);
  EXPECT_TRUE(read.script->warnings.empty());
  EXPECT_EQ(st[0].form, Form::kNote);
  EXPECT_EQ(st[2].form, Form::kSpacer);
  EXPECT_EQ(st[3].form, Form::kTimeout);
  EXPECT_EQ(st[3].seconds, 180);
  EXPECT_EQ(st[3].label, "failed");
  EXPECT_EQ(st[4].form, Form::kDial);
  EXPECT_EQ(st[4].text, "12");
  EXPECT_EQ(st[5].form, Form::kOnlineJump);
  EXPECT_EQ(st[6].form, Form::kLabel);
  EXPECT_EQ(st[7].form, Form::kCallLog);
  EXPECT_EQ(st[9].form, Form::kBannerMessage);
  EXPECT_EQ(st[11].form, Form::kSend);
  EXPECT_EQ(st[11].text, "Y Q NS |");
  EXPECT_EQ(st[11].line, 12);
  EXPECT_EQ(st[26].form, Form::kDownload);
  EXPECT_EQ(st[26].code, "XM");
  EXPECT_EQ(st[26].text, "GAME.ZIP");
  EXPECT_EQ(st[30].form, Form::kHangUp);
  EXPECT_EQ(st[31].form, Form::kLogOff);
  EXPECT_EQ(st[32].form, Form::kStop);
  EXPECT_EQ(st[35].form, Form::kBannerMessage) << "message and Message are one statement";
  // Target gives the index of the label's statement, not its line, and finds "failed" whatever the
  // case asked for.
  EXPECT_EQ(read.script->Target("FAILED"), 34u);
}

TEST(ScriptReader, KeywordsAndLabelsInAnyCase) {
  // Out, OUT and out: must be one label, or the parse would fail with a jump to a label that is
  // not defined. The blanks before WaitFor are skipped.
  ReadResult read =
      ParseScript(CrLf({"TIMEOUT 5 Out", "  WaitFor \"x\"", "SEND \"y\"", "download ym \"f\"",
                        "ifonline OUT", "hangup", "out:", "Stop"}),
                  "T.SCR");
  ASSERT_TRUE(read.script) << read.error;
  const std::vector<Statement>& st = read.script->statements;
  EXPECT_EQ(st[1].form, Form::kWait);
  // The protocol code is stored in capitals however the script writes it, so later code can
  // compare it directly.
  EXPECT_EQ(st[3].code, "YM");
  EXPECT_EQ(st[5].form, Form::kHangUp);
  EXPECT_EQ(st[7].form, Form::kStop);
}

TEST(ScriptReader, AQuoteInsideATextIsKeptAndCutsWhatIsTyped) {
  ReadResult read = ParseScript(CrLf({"send \"SAY \"HI\" |\""}), "T.SCR");
  ASSERT_TRUE(read.script) << read.error;
  const Statement& st = read.script->statements[0];
  // The text runs to the last quote on the line, but Typed stops at the first one inside it. Both
  // are kept: here the bar is part of the text and is never typed.
  EXPECT_EQ(st.text, "SAY \"HI\" |");
  EXPECT_EQ(st.Typed(), "SAY ");
  EXPECT_TRUE(st.HasInnerQuote());
}

TEST(ScriptReader, LineEndsThatAreNotCrLfAreWarnings) {
  ReadResult read = ParseScript("stop\nstop\r\nstop\nstop", "T.SCR");
  ASSERT_TRUE(read.script) << read.error;
  ASSERT_EQ(read.script->warnings.size(), 2u);
  EXPECT_EQ(read.script->warnings[0].line, 1);
  EXPECT_EQ(read.script->warnings[0].text,
            "the line ends in LF alone, not CR LF (and 1 more lines)");
  EXPECT_EQ(read.script->warnings[1].line, 4);
  EXPECT_EQ(read.script->warnings[1].text, "the last line has no end (CR LF)");
  EXPECT_EQ(read.script->statements.size(), 4u);
}

TEST(ScriptReader, BadScriptsNameTheirFileAndLine) {
  struct Case {
    std::string bytes;
    std::string error;
  };
  // Faults of a line carry its number; those of the whole file, too large or without statements,
  // carry the name alone. The oversized case is all blanks, so its message also shows that size is
  // checked before content. Bytes that are not plain text are made visible: the escape sequence in
  // angle brackets, and 0x8e as the letter it is in code page 437. The NUL case needs the s
  // suffix, without which the string would end at the NUL.
  const Case cases[] = {
      {"stop\r\nfrobnicate \"x\"\r\n", "T.SCR:2: unknown statement \"frobnicate\""},
      {"send \"abc\r\n", "T.SCR:1: the quoted text is not closed"},
      {"send \"abc\" def\r\n", "T.SCR:1: text after the closing quote: def"},
      {"send abc\r\n", "T.SCR:1: \"send\" needs a text in double quotes"},
      {"stop now\r\n", "T.SCR:1: \"stop\" takes nothing after it"},
      {"Download ZM \"F\"\r\n", "T.SCR:1: \"Download\" needs a protocol, XM, YM or AS, not \"ZM\""},
      {"timeout soon failed\r\nfailed:\r\n",
       "T.SCR:1: \"timeout\" needs seconds and a label, as in: timeout 180 failed"},
      {"timeout 180 failed\r\n", "T.SCR:1: jump to label \"failed\", which is not defined"},
      {"IfOnline GO\r\n", "T.SCR:1: jump to label \"GO\", which is not defined"},
      {"GO:\r\nstop\r\ngo:\r\n", "T.SCR:3: label \"go\" is defined twice (first on line 1)"},
      {"stop\r\nse\0nd \"x\"\r\n"s, "T.SCR:2: a NUL byte: not a text file"},
      {"a-b:\r\n", "T.SCR:1: \"a-b:\" is no label name"},
      {"\x1b[2J\x8e\r\n", "T.SCR:1: unknown statement \"<ESC[2J>\u00c4\""},
      {std::string(kMaxScriptBytes + 1, ' '), "T.SCR: larger than 1 MiB: not a script"},
      {"", "T.SCR: no statements: not a script"},
      {" \r\n. a note\r\n\r\n", "T.SCR: no statements: not a script"},
      {"waitfor \"o?\"\rsend \"Y |\"\r", "T.SCR:1: the line ends in CR alone, not CR LF"},
      {"stop\r\nstop\r", "T.SCR:2: the line ends in CR alone, not CR LF"},
  };
  // CR alone is an error even at the very end of the file, where a line with no end at all gives
  // just a warning.
  for (const Case& c : cases) {
    ReadResult read = ParseScript(c.bytes, "T.SCR");
    EXPECT_FALSE(read.script) << c.error;
    EXPECT_EQ(read.error, c.error);
  }
}

TEST(ScriptReader, FilesThatCannotBeReadAsScripts) {
  test::TempDir dir;
  EXPECT_EQ(ReadScriptFile(dir.path() / "NONE.SCR").error,
            (dir.path() / "NONE.SCR").string() + ": no such file");
  EXPECT_EQ(ReadScriptFile(dir.path()).error,
            dir.path().string() + ": a directory, not a script file");
  {
    // The inner block closes the stream, so the bytes are on the disk before the reader opens the
    // file. Its content would be an unknown statement; the size has to be reported instead.
    std::ofstream big(dir.path() / "BIG.SCR", std::ios::binary);
    big << std::string(kMaxScriptBytes + 10, 'x');
  }
  EXPECT_EQ(ReadScriptFile(dir.path() / "BIG.SCR").error,
            (dir.path() / "BIG.SCR").string() + ": larger than 1 MiB: not a script");
  {
    // Binary mode keeps CR LF as written on systems that would turn LF into CR LF.
    std::ofstream good(dir.path() / "GOOD.SCR", std::ios::binary);
    good << "stop\r\n";
  }
  ReadResult read = ReadScriptFile(dir.path() / "GOOD.SCR");
  ASSERT_TRUE(read.script) << read.error;
  EXPECT_EQ(read.script->statements.size(), 1u);
}

}  // namespace
}  // namespace lw::run
