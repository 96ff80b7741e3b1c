// The telnet protocol of both sides, byte for byte: what a BBS sends, what
// the caller answers, and the data both ways.
#include "call/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>

#include "call/address.h"

namespace lw::call {
namespace {

constexpr char IAC = '\xff', DO = '\xfd', DONT = '\xfe', WILL = '\xfb', WONT = '\xfc', SB = '\xfa',
               SE = '\xf0';
constexpr char kBinary = 0, kEcho = 1, kSga = 3, kTtype = 24, kNaws = 31, kEnviron = 39,
               kLinemode = 34, kCompress2 = 86;

// Built from the list and not from a C string, so the zero bytes, kBinary among them, are kept.
std::string Bytes(std::initializer_list<char> bytes) {
  return std::string(bytes);
}

TEST(TelnetCodec, TheCallerAnswersABbsOpeningAsABbsTerminalDoes) {
  TelnetCodec caller(TelnetCodec::Side::kCaller);
  caller.Open();
  EXPECT_EQ(caller.TakeWire(), "") << "a caller offers nothing of its own";
  // Each offer and request of a typical board, one at a time, with the answer it must get.
  struct Case {
    std::string board;
    // The terminal type answer is given with its length, 10, because it contains a NUL: four bytes
    // of opening, four of ANSI and two of closing. Its literal is split before the A, which would
    // otherwise be read as a hex digit of \x00.
    std::string answer;
  } cases[] = {
      {Bytes({IAC, WILL, kEcho}), Bytes({IAC, DO, kEcho})},
      {Bytes({IAC, WILL, kSga}), Bytes({IAC, DO, kSga})},
      {Bytes({IAC, DO, kSga}), Bytes({IAC, WONT, kSga})},
      {Bytes({IAC, WILL, kBinary}), Bytes({IAC, DO, kBinary})},
      {Bytes({IAC, DO, kBinary}), Bytes({IAC, WILL, kBinary})},
      {Bytes({IAC, DO, kNaws}), Bytes({IAC, WILL, kNaws, IAC, SB, kNaws, 0, 80, 0, 24, IAC, SE})},
      {Bytes({IAC, DO, kTtype}), Bytes({IAC, WILL, kTtype})},
      {Bytes({IAC, SB, kTtype, 1, IAC, SE}), std::string("\xff\xfa\x18\x00"
                                                         "ANSI\xff\xf0",
                                                         10)},
      {Bytes({IAC, DO, kEnviron}), Bytes({IAC, WONT, kEnviron})},
      {Bytes({IAC, DO, kLinemode}), Bytes({IAC, WONT, kLinemode})},
      {Bytes({IAC, WILL, kCompress2}), Bytes({IAC, DONT, kCompress2})},
  };
  // One codec goes through all the cases, so their order counts: the terminal's name is asked for
  // only after the option has been agreed, and the checks after the loop look at the state that
  // has built up.
  for (const Case& c : cases) {
    caller.Feed(c.board);
    // Taking the wire also empties it, so each comparison sees the answer to its own case alone.
    EXPECT_EQ(caller.TakeWire(), c.answer) << "after the board's bytes of size " << c.board.size()
                                           << " ending " << int(c.board.back());
    // Negotiation must never show up as text for the user.
    EXPECT_EQ(caller.TakeData(), "");
  }
  EXPECT_TRUE(caller.PeerEchoes());
  EXPECT_TRUE(caller.BinaryIn());
  EXPECT_TRUE(caller.BinaryOut());
}

TEST(TelnetCodec, DataBetweenNegotiationsComesThroughWithIacUndoubled) {
  TelnetCodec caller(TelnetCodec::Side::kCaller);
  caller.Feed("What is" + Bytes({IAC, WILL, kEcho}) + " your " + Bytes({IAC, IAC}) + "name? ");
  EXPECT_EQ(caller.TakeData(), "What is your \xffname? ");
}

TEST(TelnetCodec, EnterIsCrNulUntilTheLineIsBinaryThenCrAlone) {
  TelnetCodec caller(TelnetCodec::Side::kCaller);
  caller.Send("JOHN SMITH \r");
  // Eleven characters with the trailing blank, then CR and NUL: 13.
  EXPECT_EQ(caller.TakeWire(), std::string("JOHN SMITH \r\0", 13));
  caller.Send("a\r\nb\xff");
  EXPECT_EQ(caller.TakeWire(), "a\r\nb\xff\xff") << "CR LF stays; 0xFF is doubled";
  // The board's DO concerns what the caller sends, so it changes the outgoing direction. The
  // answer is taken and dropped so that it does not mix with the next comparison.
  caller.Feed(Bytes({IAC, DO, kBinary}));
  caller.TakeWire();
  caller.Send(std::string("Y|\r\xff\x00", 5));
  // Five bytes become six: only the 0xFF is doubled, the CR gets no NUL, and the NUL that was in
  // the data goes out as it is.
  EXPECT_EQ(caller.TakeWire(), std::string("Y|\r\xff\xff\x00", 6));
}

TEST(TelnetCodec, ANulAfterCrIsPaddingOnlyOutsideBinary) {
  TelnetCodec caller(TelnetCodec::Side::kCaller);
  // Split between two reads, as TCP may split it.
  caller.Feed(std::string("one\r", 4));
  // The first NUL belongs to the CR that ended the previous read, so the codec has to remember
  // that CR between calls. The NUL after "two" follows no CR and is data, which leaves 4 + 3 + 1 =
  // 8 bytes.
  caller.Feed(std::string("\0two\0", 5));
  EXPECT_EQ(caller.TakeData(), std::string("one\rtwo\0", 8));
  // WILL from the board concerns what the caller receives; from here on a NUL after CR is data.
  caller.Feed(Bytes({IAC, WILL, kBinary}));
  caller.Feed(std::string("\r\0", 2));
  EXPECT_EQ(caller.TakeData(), std::string("\r\0", 2));
}

TEST(TelnetCodec, ABoardAndACallerAgreeOnEverythingAndCarryEveryByteValue) {
  TelnetCodec board(TelnetCodec::Side::kBoard);
  TelnetCodec caller(TelnetCodec::Side::kCaller);
  board.Open();
  // One exchange is not enough: the terminal type has to be agreed before its name can be asked
  // for and sent. Only the board opens, and the caller just answers.
  for (int round = 0; round < 4; ++round) {
    caller.Feed(board.TakeWire());
    board.Feed(caller.TakeWire());
  }
  EXPECT_TRUE(caller.PeerEchoes());
  EXPECT_TRUE(caller.BinaryIn() && caller.BinaryOut());
  EXPECT_TRUE(board.BinaryIn() && board.BinaryOut());
  EXPECT_EQ(board.PeerTerminal(), "ANSI");
  EXPECT_EQ(board.PeerColumns(), 80);
  EXPECT_EQ(board.PeerRows(), 24);
  std::string every;
  // An int counts here, since a char could never reach 256 and the loop would not end.
  for (int value = 0; value < 256; ++value) every += static_cast<char>(value);
  // Sent twice in a row so that 0xFF is followed by 0x00 and does not only stand at the end, where
  // a mistake in the doubling could go unseen.
  board.Send(every + every);
  caller.Feed(board.TakeWire());
  EXPECT_EQ(caller.TakeData(), every + every);
  caller.Send(every);
  board.Feed(caller.TakeWire());
  EXPECT_EQ(board.TakeData(), every);
}

// Without a port the address gets 23. More than one colon without brackets is taken as a bare IPv6
// address or refused: "::1" passes, "a:b:c" does not. Ports run from 1 to 65535, so 0 and 65536
// are refused.
TEST(Address, TheFormsOfTheCommandLine) {
  struct Case {
    std::string text;
    std::optional<std::string> shown;
  } cases[] = {
      {"bbs.example.org", "bbs.example.org:23"},
      {"bbs.example.org:2323", "bbs.example.org:2323"},
      {"127.0.0.1:23", "127.0.0.1:23"},
      {"[::1]:2323", "[::1]:2323"},
      {"[::1]", "[::1]:23"},
      {"::1", "[::1]:23"},
      {"fe80::1%eth0", "[fe80::1%eth0]:23"},
      {"bad:port:", std::nullopt},
      {"a:b:c", std::nullopt},
      {"host:", std::nullopt},
      {"host:0", std::nullopt},
      {"host:65536", std::nullopt},
      {"host:23x", std::nullopt},
      {":23", std::nullopt},
      {"[::1]x", std::nullopt},
      {"[]:23", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<Address> address = ParseAddress(c.text);
    // Both sides are optional, so a refused text compares equal to nullopt and the same line
    // checks good and bad forms.
    EXPECT_EQ(address ? std::optional(address->Shown()) : std::nullopt, c.shown) << c.text;
  }
  // What --call takes besides: telnet:// as a plain address, raw:// with a port of its own.
  const struct {
    std::string text;
    std::optional<std::string> shown;
    // Rows that name no framing expect telnet.
    Address::Framing framing = Address::Framing::kTelnet;
  } calls[] = {
      {"telnet://bbs.example.org", "bbs.example.org:23"},
      {"telnet://[::1]:2323", "[::1]:2323"},
      {"raw://bbs.example.org:2000", "bbs.example.org:2000", Address::Framing::kRaw},
      {"raw://[::1]:2000", "[::1]:2000", Address::Framing::kRaw},
      {"raw://bbs.example.org", std::nullopt},  // a raw port has no number of its own
      {"raw://", std::nullopt},
      {"telnet://", std::nullopt},
      {"ssh://bbs.example.org", std::nullopt},
  };
  for (const auto& c : calls) {
    std::optional<Address> address = ParseCallAddress(c.text);
    EXPECT_EQ(address ? std::optional(address->Shown()) : std::nullopt, c.shown) << c.text;
    // A refused address has no framing to compare.
    if (address) {
      EXPECT_EQ(address->framing, c.framing) << c.text;
    }
  }
  // A port alone listens on loopback only; other interfaces have to be named, as in the next line.
  EXPECT_EQ(ParseListenAddress("2323")->Shown(), "127.0.0.1:2323");
  EXPECT_EQ(ParseListenAddress("0.0.0.0:2323")->Shown(), "0.0.0.0:2323");
  EXPECT_EQ(ParseListenAddress("[::1]:2323")->Shown(), "[::1]:2323");
  // A host without a port is refused here, whereas an address to call would get 23.
  EXPECT_FALSE(ParseListenAddress("localhost"));
  EXPECT_FALSE(ParseListenAddress("99999"));
}

}  // namespace
}  // namespace lw::call
