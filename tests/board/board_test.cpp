// The modelled board as a line: what it shows for what is typed, and when.
#include "board/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/board_texts.h"

namespace lw::board {
using namespace lw::run;
namespace {

using std::chrono::seconds;

// The texts that arrive within the next `span`, echoes left out.
std::vector<std::string> Shown(Board& board, Micros span = seconds(30)) {
  std::vector<std::string> shown;
  // The deadline is set once, on the board's own clock, so arrivals inside the span do not
  // lengthen it. An empty result from Receive ends the loop.
  const Micros until = board.Now() + span;
  while (std::optional<Arrival> arrival = board.Receive(until)) {
    if (arrival->kind != Arrival::kEcho) shown.push_back(arrival->shown);
  }
  return shown;
}

// The text must lie within one arrival: one that is split over two pieces is not found, which also
// lets an EXPECT_FALSE pass.
bool Holds(const std::vector<std::string>& shown, std::string_view text) {
  for (const std::string& piece : shown) {
    if (piece.find(text) != std::string::npos) return true;
  }
  return false;
}

// A plain board taken to its first-name prompt.
Board AtFirstName(Traits traits = {}) {
  Board board(std::move(traits), Board::Call::kAlreadyUp);
  Shown(board);
  // Enter alone takes the default, no, at the graphics question, so tests that start here read
  // their prompts without colour sequences.
  board.Send("\r");
  // Reads away everything up to the first-name prompt, so that a test's next Shown holds only what
  // its own answer brought.
  Shown(board);
  return board;
}

TEST(Board, StackedAnswersAnswerTheNextPromptsUnasked) {
  Board stacked = AtFirstName();
  // Two words on one line: the second is kept for the last-name prompt, which is then never shown,
  // and the board goes straight on to the password.
  stacked.Send("john smith\r");
  std::vector<std::string> shown = Shown(stacked);
  EXPECT_FALSE(Holds(shown, "last name"));
  EXPECT_TRUE(Holds(shown, "Password (Dots will echo)? "));

  Board single = AtFirstName();
  single.Send("JOHN\r");
  EXPECT_TRUE(Holds(Shown(single), "What is your last name? "));
  single.Send("SMITH\r");
  EXPECT_TRUE(Holds(Shown(single), "Password"));
  single.Send("Secret\r");
  Shown(single);
  EXPECT_EQ(single.facts().firstName, "JOHN");
  EXPECT_EQ(single.facts().lastName, "SMITH");
  EXPECT_EQ(single.facts().password, "Secret");
}

// The question shows no default: only Y takes the names, N asks again.
TEST(Board, TheNameConfirmationTakesYesOrAsksForTheNamesAgain) {
  Traits traits;
  traits.nameConfirm = true;
  Board board = AtFirstName(traits);
  board.Send("ANN LEE\r");
  EXPECT_TRUE(Holds(Shown(board), "Is this correct? "));
  board.Send("\r");
  std::vector<std::string> shown = Shown(board);
  EXPECT_TRUE(Holds(shown, "Is this correct? "));
  EXPECT_FALSE(Holds(shown, "Password"));
  board.Send("N\r");
  EXPECT_TRUE(Holds(Shown(board), "What is your first name? "));
  // Three answers stacked: first name, last name, and Y for the confirmation that follows them.
  // The names must replace ANN LEE in the facts.
  board.Send("JOHN SMITH Y\r");
  EXPECT_TRUE(Holds(Shown(board), "Password (Dots will echo)? "));
  EXPECT_EQ(board.facts().firstName + " " + board.facts().lastName, "JOHN SMITH");
}

TEST(Board, ThePasswordEchoesAsDotsInItsField) {
  Board board(Traits{}, Board::Call::kAlreadyUp);
  Shown(board);
  // The Y turns graphics on; without it the password prompt below would come without its
  // sequences.
  board.Send("Y Q NS\r");
  Shown(board);
  board.Send("ANN LEE\r");
  std::vector<std::string> shown = Shown(board);
  // The field is a bracket, 12 blanks and a bracket. Moving 13 columns left from behind the
  // closing bracket puts the cursor on the first blank, where the first dot goes.
  EXPECT_TRUE(
      Holds(shown, "\x1b[0;1;33mPassword (Dots will echo)? \x1b[0;1;37m(            )\x1b[13D"));
  board.Send("PW\r");
  bool dots = false;
  // Read directly from the board because Shown drops the echoes. The deadline moves with each
  // arrival, so the loop ends once five seconds bring nothing.
  while (std::optional<Arrival> arrival = board.Receive(board.Now() + seconds(5))) {
    // PW and Enter must come back as one echo, two dots and a line end; the test keeps a match
    // even if other arrivals follow it.
    if (arrival->kind == Arrival::kEcho) dots = dots || arrival->text == "..\r\n";
  }
  EXPECT_TRUE(dots);
}

TEST(Board, QuickLogonSkipsTheWelcomeScreen) {
  Board quick(Traits{}, Board::Call::kAlreadyUp);
  Shown(quick);
  quick.Send("Y Q\r");
  EXPECT_FALSE(Holds(Shown(quick), std::string(texts::kWelcomeFile)));
  // The same call without Q shows that the welcome text does come otherwise, so its absence above
  // is Q's doing.
  Board slow(Traits{}, Board::Call::kAlreadyUp);
  Shown(slow);
  slow.Send("Y\r");
  EXPECT_TRUE(Holds(Shown(slow), std::string(texts::kWelcomeFile)));
}

// Every text the board sends for a call typed ahead in full, echoes left
// out, and the display files it only names as it names them.
std::vector<std::string> SentFor(std::string_view typed, std::string welcome = "") {
  Board board(Traits{}, Board::Call::kAlreadyUp);
  board.UsesWelcomeScreen(std::move(welcome));
  board.Send(typed);
  std::vector<std::string> sent;
  // Two minutes are allowed afresh after each arrival. That is well short of the five minutes
  // without a key after which the board hangs up, so its time-out text does not get into the list.
  while (std::optional<Arrival> arrival = board.Receive(board.Now() + std::chrono::minutes(2))) {
    // A display file goes in as the text shown for it, a plain text as its raw bytes with the
    // colour sequences kept; other kinds are dropped.
    if (arrival->kind == Arrival::kDisplay) sent.push_back(arrival->shown);
    if (arrival->kind == Arrival::kText) sent.push_back(arrival->text);
  }
  return sent;
}

// Unlike Holds, this wants a whole piece to be equal, so leading line ends and trailing sequences
// count too.
bool Sends(const std::vector<std::string>& sent, std::string_view text) {
  return std::find(sent.begin(), sent.end(), text) != sent.end();
}

// Graphics are what the caller's answer makes them: the question itself,
// asked before, is plain either way.
TEST(Board, WithGraphicsOnThePromptsComeInColourAndWithoutInNone) {
  // Shared by both calls, so that they differ only in the Y before it: names, password, three
  // Enters for the prompts up to the command prompt, then G to leave.
  const std::string_view logon = "ANN LEE\rPW\r\r\r\rG\r";
  const std::vector<std::string> coloured = SentFor("Y Q NS\r" + std::string(logon));
  const std::vector<std::string> plain = SentFor("Q NS\r" + std::string(logon));
  for (const std::vector<std::string>* sent : {&coloured, &plain}) {
    ASSERT_FALSE(sent->empty());
    EXPECT_EQ(sent->front(), "Do you want graphics (Enter)=no? ");
  }
  const std::string_view bytes[] = {
      "\x1b[0;1;33mWhat is your first name? \x1b[0;1;37m",
      "\x1b[0;1;33mPassword (Dots will echo)? \x1b[0;1;37m(            )\x1b[13D",
      "\r\n\x1b[0;1;32mScanning for new bulletins...\r\n",
      "\x1b[0;1;33mPress (Enter) to continue? \x1b[0;1;37m",
      // The minutes left in the command prompt are a notice inside the question.
      "\r\n\x1b[0;1;36m(59 min. left)\x1b[0;1;33m Main Board Command? \x1b[0;1;37m",
      // The caller's screen is left plain.
      "\x1b[0;1;36mThanks for calling, ANN!\r\n\x1b[0m",
  };
  for (std::string_view expected : bytes) EXPECT_TRUE(Sends(coloured, expected)) << expected;
  for (std::string_view expected :
       {"What is your first name? ", "Password (Dots will echo)? ",
        "\r\n(59 min. left) Main Board Command? ", "Thanks for calling, ANN!\r\n"}) {
    EXPECT_TRUE(Sends(plain, expected)) << expected;
  }
  for (const std::string& text : plain) EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
}

// A board with a welcome screen of its own sends it to a caller with
// graphics, as it stands; the others get the one the model names.
TEST(Board, ItsOwnWelcomeScreenGoesOnlyToACallerWithGraphics) {
  const std::string welcome = "\r\n\x1b[0;1;32mWELCOME\x1b[0m\r\n";
  EXPECT_TRUE(Sends(SentFor("Y\r", welcome), welcome));
  // Each of these calls lacks one of the two conditions: the first has the board's screen but no
  // graphics, the second graphics but no screen given.
  for (const std::vector<std::string>& sent : {SentFor("\r", welcome), SentFor("Y\r")}) {
    EXPECT_FALSE(Sends(sent, welcome));
    EXPECT_TRUE(Sends(sent, std::string(texts::kWelcomeFile) + " (1500 bytes)"));
  }
  EXPECT_FALSE(Sends(SentFor("Y Q\r", welcome), welcome));
}

TEST(Board, NoKeyForFiveMinutesAndTheBoardHangsUp) {
  Board board(Traits{}, Board::Call::kAlreadyUp);
  Shown(board);
  // With the 30 seconds already waited this makes four and a half minutes without a key, still
  // inside the limit; the two minutes after it pass five.
  std::vector<std::string> shown = Shown(board, std::chrono::minutes(4));
  EXPECT_TRUE(board.Carrier());
  shown = Shown(board, std::chrono::minutes(2));
  EXPECT_FALSE(board.Carrier());
  EXPECT_TRUE(Holds(shown, std::string(texts::kKeyboardTimeout)));
  EXPECT_TRUE(board.facts().boardHungUp);
}

// From the log-on to the command prompt, answering every prompt with Enter.
Board AtCommandPrompt(Traits traits = {}) {
  Board board = AtFirstName(std::move(traits));
  board.Send("ANN LEE\rPW\r\r\r\r");
  std::vector<std::string> shown = Shown(board);
  // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns a Board.
  EXPECT_TRUE(Holds(shown, "Main Board Command? "));
  return board;
}

TEST(Board, TheDownloadCommandAsksForWhatIsMissing) {
  Board bare = AtCommandPrompt();
  bare.Send("D\r");
  EXPECT_TRUE(Holds(Shown(bare), "Enter the filename to Download (Enter)=none? "));
  bare.Send("GAME.ZIP\r");
  std::vector<std::string> shown = Shown(bare);
  EXPECT_TRUE(Holds(shown, "Checking file transfer request.  Please wait, ANN ..."));
  EXPECT_TRUE(Holds(shown, "Protocol Type for Transfer, (Enter) or (N)=abort? "));
  bare.Send("N\r");
  EXPECT_TRUE(Holds(Shown(bare), "Main Board Command? "));
}

TEST(Board, AFileComesOnlyWithItsOwnProtocolInTheTimeTheLineNeeds) {
  Board board = AtCommandPrompt();
  // File name and protocol are stacked behind the command, so the board asks for neither and
  // starts the transfer by itself.
  board.Send("d game.zip x\r");
  std::vector<Arrival> taken;
  TransferResult wrong = board.ReceiveFile(lines::kProtocols[1], "GAME.ZIP", taken);
  EXPECT_FALSE(wrong.received);
  EXPECT_EQ(wrong.why, "the board did not start sending it with Ymodem within 60 s");

  Board right = AtCommandPrompt();
  right.Send("d game.zip x\r");
  const Micros start = right.Now();
  taken.clear();
  TransferResult transfer = right.ReceiveFile(lines::kProtocols[0], "game.zip", taken);
  ASSERT_TRUE(transfer.received);
  // 480 blocks of 133 bytes at 240 bytes a second, after the two notices.
  EXPECT_GE(right.Now() - start, seconds(266));
  // 480 times 133 is 63,840 bytes, which take exactly 266 s at 240 a second; the two seconds above
  // that leave room for the notices.
  EXPECT_LT(right.Now() - start, seconds(268));
  EXPECT_TRUE(Holds(Shown(right), "Transfer Successful, ANN."));
  // The name is recorded in capitals though it was typed and asked for in small letters.
  EXPECT_EQ(right.facts().sent, std::vector<std::string>{"GAME.ZIP"});
}

TEST(Board, TheManualsOrderOfDateAndDirectoryWorksEverywhere) {
  // The same typed line, S before U, must list directory U whichever way dirFirst is set; the
  // value printed with a failure tells which one broke.
  for (bool dirFirst : {true, false}) {
    Traits traits;
    traits.dirFirst = dirFirst;
    Board board = AtCommandPrompt(traits);
    board.Send("N S U\r");
    std::vector<std::string> shown = Shown(board);
    EXPECT_TRUE(Holds(shown, "[8 new files in directory U]")) << dirFirst;
    EXPECT_TRUE(Holds(shown, "Main Board Command? ")) << dirFirst;
  }
}

TEST(Board, GoodbyeEndsTheCall) {
  Board board = AtCommandPrompt();
  board.Send("G\r");
  std::vector<std::string> shown = Shown(board);
  EXPECT_TRUE(Holds(shown, "Minutes Used: "));
  EXPECT_TRUE(Holds(shown, "Thanks for calling, ANN!"));
  EXPECT_FALSE(board.Carrier());
  // loggedOff marks an end the caller asked for; the time-out test checks boardHungUp instead.
  EXPECT_TRUE(board.facts().loggedOff);
}

}  // namespace
}  // namespace lw::board
