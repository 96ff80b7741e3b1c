// The warnings about a script, the printed report and the command's exit
// statuses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dryrun/dry_run.h"
#include "support/temp_dir.h"
#include "support/worked_example.h"

namespace lw::dryrun {
using namespace lw::run;
using namespace lw::board;
namespace {

// A parse failure is recorded with EXPECT and an empty Script comes back, because a fatal ASSERT
// cannot be used in a function that returns a value. The name given here, T.SCR, is the one the
// expected reports show.
Script Parsed(const std::string& bytes) {
  ReadResult read = ParseScript(bytes, "T.SCR");
  EXPECT_TRUE(read.script) << read.error;
  return read.script ? *read.script : Script{};
}

TEST(ScriptWarnings, TypedTextsThatACharacterCutsAndWaitsThatMatchElsewhere) {
  // Each row checks both channels at once, so a text typed by the caller must give a warning and
  // no note, and a fixed wait of the questionnaire the reverse.
  struct Case {
    std::string script;
    std::string warning;  // empty: none
    std::string note;     // about the questionnaire's own waits; empty: none
  };
  // One character more than the 255 that the board's field takes, so the rows using it sit just
  // past the limit.
  const std::string longText(256, 'X');
  const Case cases[] = {
      {"send \"SAY \"HI\" |\"\r\n",
       "1: a double quote inside the text ends it early: only \"SAY \" counts", ""},
      {"waitfor \"first name\"\r\nsend \"JO|HN SMITH |\"\r\n",
       "2: a \"|\" inside the name sends Enter in the middle of it", ""},
      {"waitfor \"Dots\"\r\nsend \"P|W |\"\r\n",
       "2: a \"|\" inside the password sends Enter in the middle of it", ""},
      // The model's field takes 255 characters, a name's as a password's.
      {"waitfor \"Dots\"\r\nsend \"" + longText + " |\"\r\n",
       "2: the password is 256 characters; the board's field takes 255", ""},
      {"waitfor \"Dots\"\r\nsend \"THIRTEENCHARS |\"\r\n", "", ""},
      {"waitfor \"Dots\"\r\nsend \"P\"W |\"\r\n",
       "2: a double quote inside the password ends the text early", ""},
      {"waitfor \"first name\"\r\nsend \"" + longText + " |\"\r\n",
       "2: the name is 256 characters; the board's field takes 255", ""},
      {"waitfor \"first name\"\r\nsend \"JOHANNES-MARIA VON DER VOGELWEIDE |\"\r\n", "", ""},
      {"Dial \"1|2\"\r\n", "1: a \"|\" inside the dialling entry", ""},
      {"Download XM \"A|B\"\r\n", "1: a \"|\" inside the file name", ""},
      {"send \"d VERYLONGNAME.ZIP X |\"\r\n",
       "1: the file name VERYLONGNAME.ZIP is longer than the 12 characters of a DOS file name "
       "(8.3)",
       ""},
      // The questionnaire's own waits are summed up, once however often they come.
      {"waitfor \"ord\"\r\nwaitfor \"ord\"\r\n", "",
       "the questionnaire's fixed wait \"ord\" also matches elsewhere; --all-boards shows where "
       "that matters"},
      {"waitfor \"ame\"\r\nwaitfor \"ord\"\r\nwaitfor \"tinue\"\r\nwaitfor \"o?\"\r\n", "",
       "the questionnaire's fixed waits \"ame\", \"ord\" and \"tinue\" also match elsewhere; "
       "--all-boards shows where that matters"},
      // Texts the caller typed or edited are warned about in full.
      {"waitfor \"game\"\r\n",
       "1: the wait text \"game\" also matches words that boards show elsewhere: \"game\"", ""},
      {"waitfor \"name?\"\r\n",
       "1: the wait text \"name?\" matches inside more than one of the board's prompts: \"What is "
       "your first name?\", \"What is your last name?\"",
       ""},
      {"waitfor \"Command?\"\r\n",
       "1: the wait text \"Command?\" also matches words that boards show elsewhere: "
       "\"Conference Command?\"",
       ""},
      {"waitfor \"Menu 1?\"\r\nsend \"JOHN |\"\r\n", "", ""},
      {"waitfor \"o?\"\r\n", "", ""},
      {"waitfor \"\x1b[1mMenu\"\r\n",
       "1: the wait text \"\x1b[1mMenu\" holds an ESC, which no screen shows: it never matches", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Script script = Parsed(c.script);
    std::vector<Warning> warnings = ScriptWarnings(script);
    std::vector<std::string> texts;
    // Line number and text are joined into one string, so that a right warning on a wrong line
    // fails as well.
    for (const Warning& warning : warnings) {
      texts.push_back(std::to_string(warning.line) + ": " + warning.text);
    }
    // The whole list is compared, not searched: a second warning fails the row, and an empty
    // expectation demands that there are none.
    EXPECT_EQ(texts,
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    EXPECT_EQ(FixedWaitsNote(script), c.note);
  }
}

// The report below names these lines by number, from "timeout" as 1 to "failed:" as 10, so a line
// added or moved here changes the expected text. The answer N to the graphics question also
// matters: the password prompt then comes without the bracketed field that an answer of Y brings.
const char kShortScript[] =
    "timeout 10 failed\r\n"
    "waitfor \"o?\"\r\n"
    "send \"N |\"\r\n"
    "waitfor \"first name\"\r\n"
    "send \"ANN LEE |\"\r\n"
    "waitfor \"Dots\"\r\n"
    "send \"PW |\"\r\n"
    "waitfor \"es?\"\r\n"
    "stop\r\n"
    "failed:\r\n";

TEST(PrintReport, TheWholeReportOfAShortCall) {
  Script script = Parsed(kShortScript);
  // The script is both what is played and what the board is derived from, so the "board:" line in
  // the expected text follows from the script alone.
  Report report = DryRunScript(script, DeriveTraits(script));
  std::ostringstream out;
  PrintReport(out, report, Password::kHidden);
  EXPECT_EQ(out.str(),
            "Dry run of T.SCR on a modelled board of the PCBoard family\n"
            "board: languages=0 logon-pause=no mail-pause=yes download-prompt=after "
            "logoff-warning=no dir-first=yes new-files=8 name-confirm=no display-words=no\n"
            "reading: a wait matches what arrived since the previous match, letters as they are; "
            "a time-out jumps; \"|\" is Enter; Download receives what the board sends with that "
            "protocol\n"
            "00:00  line 1   waits time out after 10 s, then failed:\n"
            "00:00  line 2   waits for \"o?\"\n"
            "00:00  board    Do you want graphics (Enter)=no?\n"
            "00:00  line 2   matched \"o?\", answered by line 3's \"N\"\n"
            "00:00  line 3   sends \"N |\"\n"
            "00:00  line 4   waits for \"first name\"\n"
            "00:06  board    [the welcome screen] (1500 bytes)\n"
            "00:06  board    What is your first name?\n"
            "00:06  line 4   matched \"first name\", answered by line 5's \"ANN\"\n"
            "00:06  line 5   sends \"ANN LEE |\"\n"
            "00:06  line 6   waits for \"Dots\"\n"
            "00:06  board    Password (Dots will echo)?\n"
            "00:06  line 6   matched \"Dots\", answered by line 7's \"**\"\n"
            "00:06  line 7   sends \"** |\"\n"
            "00:06  line 8   waits for \"es?\"\n"
            "00:10  board    [the news file] (800 bytes)\n"
            "00:10  board    Scanning for new bulletins...\n"
            "00:10  board    Scan Message Base Since `Last Read' (Enter)=yes?\n"
            "00:10  line 8   matched \"es?\"\n"
            "00:10  line 9   stop: the script ends\n"
            "verdict: the call ends normally after 00:10: logged on as ANN LEE, still on line "
            "when the script ended\n");

  // The same report is printed a second time with the password shown. Masking is thus done while
  // printing, and the Report itself still holds the password in plain text.
  std::ostringstream shown;
  PrintReport(shown, report, Password::kShown);
  EXPECT_NE(shown.str().find("00:06  line 7   sends \"PW |\"\n"), std::string::npos);
}

// The password the board took stays hidden wherever it was typed.
TEST(PrintReport, AStackedPasswordIsHiddenToo) {
  // The password is sent ahead in the answer to the name question, and no wait for "Dots" comes
  // before it. Hiding it therefore cannot depend on which wait the send answers.
  Script script = Parsed(
      "waitfor \"o?\"\r\nsend \"|\"\r\n"
      "waitfor \"first name\"\r\nsend \"ANN LEE SESAME |\"\r\n"
      "waitfor \"es?\"\r\n");
  Report report = DryRunScript(script, DeriveTraits(script));
  std::ostringstream out;
  PrintReport(out, report, Password::kHidden);
  // SESAME becomes six asterisks, one for each letter, while the name beside it stays readable.
  // The search that follows covers the rest of the output, where the word could turn up again in a
  // "matched" line or the verdict.
  EXPECT_NE(out.str().find("sends \"ANN LEE ****** |\""), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("SESAME"), std::string::npos) << out.str();
}

// A caller who hangs up on a question is told so once, with the question.
TEST(PrintReport, AHangUpOnAQuestionIsToldOnce) {
  std::string bytes;
  for (const std::string& line : test::WorkedExampleLines()) bytes += line + "\r\n";
  Script script = Parsed(bytes);
  Traits traits = DeriveTraits(script);
  // The trait is set after the traits are derived, so the board asks its question just when the
  // script hangs up.
  traits.logoffWarning = true;
  const std::string verdict = VerdictLine(DryRunScript(script, traits).verdict);
  EXPECT_NE(verdict.find("GAME.ZIP received with Xmodem (hung up while the board was asking "
                         "\"Proceed with logoff?\"; the board logs the caller off when the line "
                         "drops)"),
            std::string::npos)
      << verdict;
  // First and last occurrence at the same place means the words come just once. Were they absent,
  // both searches would give npos and agree too, so this check relies on the one before it.
  EXPECT_EQ(verdict.find("hung up"), verdict.rfind("hung up")) << verdict;
}

TEST(Visible, BoardBytesAsATerminalShowsThemSafely) {
  // Without a second argument Visible keeps colour codes as notes. An unfinished sequence has only
  // its ESC noted, and the "[" stays as text. Bytes from 0x80 up are read as code page 437, so
  // \x81 gives ü. Line ends at either edge vanish, and a run of them inside becomes one " / ". The
  // NUL row passes its length of 5, as the string would otherwise stop at the NUL.
  const std::pair<std::string, std::string> cases[] = {
      {"Password? (    )\x1b[5D", "Password? (    )<ESC[5D>"},
      {"\x1b[1;33mHi\x1b[0m", "<ESC[1;33m>Hi<ESC[0m>"},
      {"\x1b[", "<ESC>["},
      {"\x1b"
       "c",
       "<ESC>c"},
      {"ring\x07 tab\t back\x08 nul", "ring<BEL> tab<TAB> back<BS> nul"},
      {std::string("nul\0.", 5), "nul<NUL>."},
      {"\x03\x01\x7f", "\u2665\u263a\u2302"},
      {"M\x81ller \xc9\xcd\xbb \xdb\xb0", "M\u00fcller \u2554\u2550\u2557 \u2588\u2591"},
      {"\r\none\r\n\r\ntwo\r\n", "one / two"},
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(Visible(bytes), shown);
  // What the board shows, as the transcript prints it: colour codes left
  // out, every other sequence noted.
  const std::pair<std::string, std::string> shownCases[] = {
      {"\x1b[1;33mHi\x1b[0m there", "Hi there"},
      {"\x1b[mplain\x1b[40;37;1m", "plain"},
      {"Password? (    )\x1b[5D\x1b[7m", "Password? (    )<ESC[5D>"},
      {"\x1b[2J\x1b[H\x1b[1mMenu", "<ESC[2J><ESC[H>Menu"},
      {"\x1b[1;33", "<ESC>[1;33"},
  };
  // A colour code is left out only when it is complete: "\x1b[m" without numbers goes, while
  // "\x1b[1;33" without its final m is printed with its ESC noted.
  for (const auto& [bytes, shown] : shownCases) EXPECT_EQ(Visible(bytes, Colours::kLeftOut), shown);
  EXPECT_EQ(Count(4990), "4,990");
  EXPECT_EQ(Count(1234567), "1,234,567");
  // The largest number that needs no comma, next to two that need one and two.
  EXPECT_EQ(Count(999), "999");
}

// The output is text for any terminal: UTF-8 throughout and no control
// byte but the line ends.
bool CleanUtf8(const std::string& text) {
  // The loop has no step of its own: each pass moves on by the length of the character just
  // checked, so it looks at lead bytes only. An empty text passes.
  for (size_t at = 0; at < text.size();) {
    // Plain char may be signed. Without the cast a byte such as 0xE2 could be negative and be
    // taken for ASCII in the comparisons below.
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // The top bits of the lead byte give the length: 0xC3 & 0xE0 is 0xC0, so two bytes, and 0xE2 &
    // 0xF0 is 0xE0, so three. A stray continuation byte such as 0x81 fits no pattern and gets 0,
    // which the next line rejects.
    size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    // This has to come before the inner loop, which would otherwise read past the end when a
    // character is cut short.
    if (length == 0 || at + length > text.size()) return false;
    // Carriage return, tab and ESC are refused along with the other control bytes; only the line
    // feed may pass.
    if (lead < 0x80 && ((lead < 32 && lead != '\n') || lead == 127)) return false;
    for (size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

TEST(PrintWarnings, EachLineBeginsWithTheProgramsNameThenTheFileAndLine) {
  std::ostringstream out;
  // The expected text keeps the warnings in the order given and puts the note last, with the file
  // but no line number, since it concerns the script as a whole.
  PrintWarnings(out, "T.SCR", {{3, "a quote cuts the name"}, {9, "a bar sends Enter"}},
                "the fixed waits match elsewhere");
  EXPECT_EQ(out.str(),
            "logwright: T.SCR:3: warning: a quote cuts the name\n"
            "logwright: T.SCR:9: warning: a bar sends Enter\n"
            "logwright: T.SCR: note: the fixed waits match elsewhere\n");
}

TEST(PrintReport, EveryByteTheBoardOrTheScriptHoldsIsPrintedAsCleanText) {
  std::string every;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
  // never end.
  for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  // The report is filled by hand, with no parser or board in between, so that each of the 256 byte
  // values reaches the printing code unchanged.
  Report report;
  report.file = "T.SCR";
  const std::vector<Warning> warnings = {{1, "a text: " + every}};
  for (Event::Kind kind : {Event::kBoard, Event::kSend, Event::kWait, Event::kEcho}) {
    Event event;
    event.kind = kind;
    event.text = every;
    // An echo that no wait matched on is not printed, so without this flag the kEcho event would
    // test nothing.
    event.matchedOn = true;
    report.events.push_back(event);
  }
  // The failure must exist before its fields can be set. With an achievement added as well, both
  // parts of the verdict carry the raw bytes.
  report.verdict.failure = Failure{};
  report.verdict.failure->line = 1;
  report.verdict.failure->why = "waited while the board was asking \"" + every + "\"";
  report.verdict.achieved = {"logged on as " + every};
  std::ostringstream out;
  PrintWarnings(out, report.file, warnings, "");
  PrintReport(out, report, Password::kShown);
  // The three printers write to one stream, so the checks below hold for warnings, transcript and
  // table together.
  PrintBoardTable(out, report.file, {report});
  EXPECT_TRUE(CleanUtf8(out.str())) << out.str();
  EXPECT_EQ(out.str().find('\x1b'), std::string::npos);

  // A board's colours are no part of the transcript; its other sequences are.
  Report coloured;
  coloured.file = "T.SCR";
  Event prompt;
  prompt.kind = Event::kBoard;
  // The three colour codes end in m and must go, while the closing ESC[K is another kind of
  // sequence and must stay as a note.
  prompt.text = "\x1b[1;36m(58 min. left) \x1b[33mMain Board Command? \x1b[0m\x1b[K";
  coloured.events.push_back(prompt);
  coloured.verdict.passed = true;
  std::ostringstream colouredOut;
  PrintReport(colouredOut, coloured, Password::kHidden);
  EXPECT_NE(colouredOut.str().find("00:00  board    (58 min. left) Main Board Command? <ESC[K>\n"),
            std::string::npos)
      << colouredOut.str();

  // The modelled board's own password field, in the transcript and in a
  // verdict that fails while the board asks for the password.
  Script script = Parsed(
      "timeout 10 failed\r\nwaitfor \"o?\"\r\nsend \"Y |\"\r\nwaitfor \"first name\"\r\n"
      "send \"ANN LEE |\"\r\nwaitfor \"nothing\"\r\nfailed:\r\n");
  // The script answers Y and then waits for a text that does not come, so the call times out at
  // the password question. The prompt draws 12 blanks and a closing bracket, then moves the cursor
  // back 13 places to the first blank.
  Report modelled = DryRunScript(script, DeriveTraits(script));
  std::ostringstream call;
  PrintReport(call, modelled, Password::kHidden);
  PrintBoardTable(call, "T.SCR", {modelled});
  EXPECT_TRUE(CleanUtf8(call.str())) << call.str();
  EXPECT_NE(call.str().find("board    Password (Dots will echo)? (            )<ESC[13D>\n"),
            std::string::npos)
      << call.str();
  EXPECT_NE(call.str().find("while the board was asking \"Password (Dots will echo)? "
                            "(            )<ESC[13D>\""),
            std::string::npos)
      << call.str();
}

TEST(PrintReport, FoldsAndEchoesAsTheTranscriptShowsThem) {
  Report report;
  report.file = "T.SCR";
  // Start and last time are set equal, which is an event that happened once; folded events change
  // lastAt afterwards. The returned pointer is used up before the next call of add, so it never
  // has to outlive another push_back.
  auto add = [&](Event::Kind kind, int line, std::string text, long seconds) {
    Event event;
    event.kind = kind;
    event.line = line;
    event.text = std::move(text);
    event.at = event.lastAt = std::chrono::seconds(seconds);
    report.events.push_back(event);
    return &report.events.back();
  };
  add(Event::kSend, 1, "ANN |", 0);
  add(Event::kEcho, 0, "ANN\r\n", 1)->matchedOn = true;
  // No wait matched on this echo, so it must be missing from the transcript, unlike the one before
  // it.
  add(Event::kEcho, 0, "unseen\r\n", 1);
  Event* jump = add(Event::kOnline, 2, "on line: jumps to GO:", 2);
  // Together with lastAt this makes the folded line: 4990 prints as "4,990 times" and 75 seconds
  // as 01:15.
  jump->times = 4990;
  jump->lastAt = std::chrono::seconds(75);
  add(Event::kWait, 3, "\"x\"", 80);
  add(Event::kEcho, 0, "hidden\r\n", 80);
  add(Event::kTimedOut, 3, "\"x\" did not come in 5 s", 85);
  Event* repeat = add(Event::kRepeat, 3, "", 85);
  // The cycle counts three events, the wait, the hidden echo and the time-out, yet the transcript
  // speaks of "the 2 lines above", as only printed lines count there. The end time fits the
  // numbers: 40 rounds of 5 s from second 85 reach 285, printed as 04:45.
  repeat->cycle = 3;
  repeat->times = 40;
  repeat->lastAt = std::chrono::seconds(285);
  report.verdict.passed = true;
  std::ostringstream out;
  PrintReport(out, report, Password::kHidden);
  // The heading lines are cut off by starting at the first time stamp, so this test does not
  // depend on the board's description.
  const std::string transcript = out.str().substr(out.str().find("00:00"));
  EXPECT_EQ(transcript,
            "00:00  line 1   sends \"ANN |\"\n"
            "00:01  board    echoes \"ANN\"\n"
            "00:02  line 2   on line: jumps to GO: (repeated 4,990 times, to 01:15)\n"
            "01:20  line 3   waits for \"x\"\n"
            "01:25  line 3   \"x\" did not come in 5 s\n"
            "01:25           (the 2 lines above again, 40 times more, to 04:45)\n"
            "verdict: the call ends normally after 00:00\n");
}

// Runs the dry-run command on real files with its two output streams caught. Each test gets a new
// directory and empty streams, but within one test the streams keep growing from run to run until
// they are cleared by hand.
class DryRunCommand : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps the CR LF line ends as given on every platform. The stream closes when the
    // function returns, so the bytes are on file before Run reads them.
    std::ofstream file(dir.path() / name, std::ios::binary);
    file << bytes;
    return dir.File(name);
  }
  int Run(DryRunOptions options) { return RunDryRun(options, out, err); }

  test::TempDir dir;
  std::ostringstream out;
  std::ostringstream err;
};

std::string WorkedExampleBytes() {
  std::string bytes;
  for (const std::string& line : test::WorkedExampleLines()) bytes += line + "\r\n";
  return bytes;
}

TEST_F(DryRunCommand, ExitStatusesOfEachOutcome) {
  const std::string file = Write("MYBOARD.SCR", WorkedExampleBytes());
  // The braces fill DryRunOptions by position: file, board texts, all boards, a fourth flag that
  // is false throughout, and quiet. Status 0 means the call passes, 1 that it fails on a board,
  // and 2 that the input could not be used.
  EXPECT_EQ(Run({file, {}, false, false}), 0);
  EXPECT_NE(out.str().find("verdict: the call ends normally after 04:55"), std::string::npos)
      << out.str();
  EXPECT_EQ(out.str().find("SECRET"), std::string::npos);
  // The questionnaire's own waits, in one note on standard error.
  const std::string note = "logwright: " + file +
                           ": note: the questionnaire's fixed waits \"ame\", \"ord\", \"tinue\", "
                           "\"es?\" and \"ommand?\" also match elsewhere; --all-boards shows "
                           "where that matters\n";
  EXPECT_EQ(err.str(), note);

  // Only the report is cleared here. The error stream goes on collecting, which the count of four
  // notes further down relies on.
  out.str("");
  EXPECT_EQ(Run({file, {"download-prompt=before"}, false, false}), 1);
  EXPECT_NE(out.str().find("verdict: fails at line 28"), std::string::npos) << out.str();

  out.str("");
  // One failing set-up is enough for status 1, even though 4 of the 384 pass. The trait fixed by
  // the caller is left out of the list of those that vary.
  EXPECT_EQ(Run({file, {"languages=0"}, true, false}), 1);
  EXPECT_NE(
      out.str().find(
          "on 384 set-ups of a modelled board: passes on 4, fails on 380; varying logon-pause, "
          "mail-pause, download-prompt, logoff-warning, dir-first, new-files, "
          "name-confirm and display-words\n"),
      std::string::npos)
      << out.str();

  out.str("");
  // The several board texts add up to one set of fixed traits. Only logoff-warning and
  // display-words are left to vary, two yes/no traits and so four set-ups, the same number that
  // passed in the run before.
  EXPECT_EQ(Run({file,
                 {"languages=0", "download-prompt=after,logon-pause=yes,mail-pause=yes",
                  "dir-first=yes", "new-files=8,name-confirm=no"},
                 true,
                 false}),
            0);
  // Four runs so far, one note each: a run over all boards does not repeat it for each set-up.
  // Another run added above would change this count.
  EXPECT_EQ(err.str(), note + note + note + note);

  // Quiet: no warning and no note, on one board or on all; the report as ever.
  std::string warned = WorkedExampleBytes();
  // Both texts are 12 characters long, so only the space turns into a bar and the rest of the
  // script, line numbers included, stays the same.
  warned.replace(warned.find("JOHN SMITH |"), 12, "JOHN|SMITH |");
  const std::string warnedFile = Write("WARNED.SCR", warned);
  for (bool all : {false, true}) {
    err.str("");
    out.str("");
    // Quiet changes neither the status nor the report, so the failing call still gives 1.
    EXPECT_EQ(Run({warnedFile, {}, all, false, true}), 1);
    EXPECT_EQ(err.str(), "");
    EXPECT_NE(out.str().find(all ? "set-ups of a modelled board" : "verdict: fails"),
              std::string::npos);
    err.str("");
    Run({warnedFile, {}, all, false, false});
    // The warning comes before the note. The expected note is the earlier one with the program's
    // name and the old path cut from its front and the new path put in.
    EXPECT_EQ(err.str(), "logwright: " + warnedFile +
                             ":14: warning: a \"|\" inside the name sends Enter in the middle "
                             "of it\n" +
                             "logwright: " + warnedFile +
                             note.substr(std::string("logwright: ").size() + file.size()));
  }

  err.str("");
  EXPECT_EQ(Run({file, {"languages=x"}, false, false}), 2);
  EXPECT_EQ(err.str(), "logwright: board trait languages takes 0-9, not \"x\"\n");

  err.str("");
  // The trait is given once in each of two texts, which counts as twice, because the texts are
  // read as one list.
  EXPECT_EQ(Run({file, {"languages=0", "dir-first=no,languages=3"}, false, false}), 2);
  EXPECT_EQ(err.str(), "logwright: board trait languages is given twice\n");

  err.str("");
  // An empty board text is an error, unlike an empty list of them, which the first run uses for
  // the script's own board.
  EXPECT_EQ(Run({file, {""}, true, false}), 2);
  EXPECT_EQ(err.str(), "logwright: --board needs TRAIT=VALUE,... (it was given an empty text)\n");

  err.str("");
  EXPECT_EQ(Run({dir.File("NONE.SCR"), {}, false, false}), 2);
  EXPECT_EQ(err.str(), "logwright: " + dir.File("NONE.SCR") + ": no such file\n");

  err.str("");
  // The open quote stands after "stop", where the call would never get to. It is still an error,
  // since the whole script is read before anything is played.
  const std::string bad = Write("BAD.SCR", "stop\r\nsend \"x\r\n");
  EXPECT_EQ(Run({bad, {}, false, false}), 2);
  EXPECT_EQ(err.str(), "logwright: " + bad + ":2: the quoted text is not closed\n");
}

}  // namespace
}  // namespace lw::dryrun
