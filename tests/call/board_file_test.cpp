/*
 * Checks the contents that BoardFile makes for a name and a protocol: the length, how often each
 * byte value occurs, and the line layout of the text kind.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "call/transfer.h"

namespace lw::call {
namespace {

std::array<int, 256> Counts(const std::string& s) {
  std::array<int, 256> counts{};
  for (unsigned char c : s) ++counts[c];
  return counts;
}

TEST(BoardFile, BinaryFilesHoldEveryByteValueAndDependOnlyOnTheName) {
  for (Protocol p : {Protocol::kXmodem, Protocol::kYmodem}) {
    std::string game = BoardFile("GAME.ZIP", p);
    ASSERT_EQ(game.size(), 61'440u);
    // An even spread: 61,440 bytes over 256 values is 240 of each.
    for (int count : Counts(game)) EXPECT_EQ(count, 240);
    EXPECT_EQ(game, BoardFile("GAME.ZIP", p));
    EXPECT_NE(game, BoardFile("OTHER.ZIP", p));
  }
}

TEST(BoardFile, AsciiFileIsDosTextWithoutCtrlZ) {
  std::string text = BoardFile("GAME.ZIP", Protocol::kAscii);
  ASSERT_EQ(text.size(), 61'440u);
  std::array<int, 256> counts = Counts(text);
  for (int c = 0; c < 256; ++c) {
    bool printable = c >= ' ' && c <= '~';
    if (c == '\r' || c == '\n')
      EXPECT_EQ(counts[c], 768) << c;
    else if (!printable)
      EXPECT_EQ(counts[c], 0) << c;
    else
      EXPECT_GT(counts[c], 0) << c;
  }
  // Lines are 78 characters and CR LF, 80 bytes, so 61,440 bytes hold the 768 line ends counted
  // above.
  for (std::size_t at = 78; at < text.size(); at += 80) ASSERT_EQ(text.substr(at, 2), "\r\n") << at;
}

}  // namespace
}  // namespace lw::call
