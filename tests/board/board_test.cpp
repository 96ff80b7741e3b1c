// The modelled board as a line: what it shows for what is typed, and when.
#include "board/board.h"

#include <gtest/gtest.h>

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
  const Micros until = board.Now() + span;
  while (std::optional<Arrival> arrival = board.Receive(until)) {
    if (arrival->kind != Arrival::kEcho) shown.push_back(arrival->shown);
  }
  return shown;
}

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
  board.Send("\r");
  Shown(board);
  return board;
}

TEST(Board, StackedAnswersAnswerTheNextPromptsUnasked) {
  Board stacked = AtFirstName();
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
  board.Send("JOHN SMITH Y\r");
  EXPECT_TRUE(Holds(Shown(board), "Password (Dots will echo)? "));
  EXPECT_EQ(board.facts().firstName + " " + board.facts().lastName, "JOHN SMITH");
}

TEST(Board, ThePasswordEchoesAsDotsInItsField) {
  Board board(Traits{}, Board::Call::kAlreadyUp);
  Shown(board);
  board.Send("Y Q NS\r");
  Shown(board);
  board.Send("ANN LEE\r");
  std::vector<std::string> shown = Shown(board);
  EXPECT_TRUE(Holds(shown, "Password (Dots will echo)? (            )\x1b[13D"));
  board.Send("PW\r");
  bool dots = false;
  while (std::optional<Arrival> arrival = board.Receive(board.Now() + seconds(5))) {
    if (arrival->kind == Arrival::kEcho) dots = dots || arrival->text == "..\r\n";
  }
  EXPECT_TRUE(dots);
}

TEST(Board, QuickLogonSkipsTheWelcomeScreen) {
  Board quick(Traits{}, Board::Call::kAlreadyUp);
  Shown(quick);
  quick.Send("Y Q\r");
  EXPECT_FALSE(Holds(Shown(quick), std::string(texts::kWelcomeFile)));
  Board slow(Traits{}, Board::Call::kAlreadyUp);
  Shown(slow);
  slow.Send("Y\r");
  EXPECT_TRUE(Holds(Shown(slow), std::string(texts::kWelcomeFile)));
}

TEST(Board, NoKeyForFiveMinutesAndTheBoardHangsUp) {
  Board board(Traits{}, Board::Call::kAlreadyUp);
  Shown(board);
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
  EXPECT_LT(right.Now() - start, seconds(268));
  EXPECT_TRUE(Holds(Shown(right), "Transfer Successful, ANN."));
  EXPECT_EQ(right.facts().sent, std::vector<std::string>{"GAME.ZIP"});
}

TEST(Board, TheManualsOrderOfDateAndDirectoryWorksEverywhere) {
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
  EXPECT_TRUE(board.facts().loggedOff);
}

}  // namespace
}  // namespace lw::board
