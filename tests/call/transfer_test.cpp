/*
 * Runs file transfers over three protocols, with no real line or waiting, and checks the bytes,
 * names, reasons and answers that result. The first tests couple a sender to a receiver through
 * Play, whose faults damage, drop or add to single pieces; others feed a receiver by hand at
 * chosen times. Tests that save files use a fresh temporary directory, so its listing also shows
 * leftovers. Later tests read the events of a receiver without a store, then put a failing disk
 * under the two together. By hand, Start comes first, then Feed or Tick with times that do not run
 * back.
 */
#include "call/transfer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "call/download.h"
#include "call/peer.h"
#include "call/transfer_rig.h"
#include "call/xmodem.h"
#include "platform/os/posix_calls.h"
#include "support/temp_dir.h"

namespace lw::call {
namespace {

using namespace std::chrono_literals;
using test::Fault;
using test::Names;
using test::Play;
using test::ReadFile;
using test::YmodemHeader;

// Eight CAN bytes open the cancel answer; the tests add eight backspaces where they compare the
// whole of it.
const std::string kCancel = std::string(8, '\x18');
// The noise holds the bytes that start a block, end a file and cancel (0x01, 0x04, 0x18), each
// alone and out of place, and the receiver must hand all of it back as foreign. A single 0x18 is
// not a cancel, and the last space keeps it apart from the block that follows. The literal is
// split after \x01 because A and B are hex digits and would join the escape.
const std::string kNoise =
    "Sending File(s) - Start your download ...\r\n\x01"
    "AB\x1b[0m\x04\x18 ";

// Changes one piece and passes the others through. A resend gets a new number, so the change hits
// one attempt and the retry arrives whole. Both arguments are captured by value because the fault
// outlives this call.
Fault OnPiece(int which, std::function<std::string(std::string)> change) {
  return [which, change](std::string piece, int index) {
    return index == which ? change(std::move(piece)) : piece;
  };
}

// The last two fields have defaults, so a row may stop after its faults. An empty Fault leaves its
// direction alone.
struct Case {
  const char* name;
  Protocol protocol;
  Blocks blocks;
  std::size_t size;  // 0: the board's own file
  Fault toReceiver;
  Fault toSender;
  Micros senderStart{0};
  std::string foreign{};
};

// Builds 30 cases: seven for each of the four pairs of protocol and block size, and two for ASCII.
std::vector<Case> Cases() {
  Fault corrupt = OnPiece(3, [](std::string s) { return test::Flipped(std::move(s), 50); });
  Fault drop = OnPiece(3, [](std::string) { return std::string(); });
  Fault noise = OnPiece(0, [](std::string s) { return kNoise + s; });
  // Losing an answer makes the sender repeat a block the receiver already holds. With Xmodem piece
  // 0 is the opening ask, so piece 4 answers block 4; the copy must be acknowledged without being
  // written twice.
  Fault lostAck = OnPiece(4, [](std::string) { return std::string(); });
  std::vector<Case> cases;
  for (Protocol p : {Protocol::kXmodem, Protocol::kYmodem}) {
    bool y = p == Protocol::kYmodem;
    for (Blocks b : {Blocks::k128, Blocks::k1024}) {
      cases.push_back({"clean", p, b, 0, {}, {}});
      // 3001 is no multiple of 128, so the last block is only part filled: with Xmodem the padding
      // stays in the file, and with Ymodem the size in the header must cut it off.
      cases.push_back({"odd size", p, b, 3001, {}, {}});
      cases.push_back({"corrupted byte", p, b, 0, corrupt, {}});
      cases.push_back({"dropped block", p, b, 0, drop, {}});
      cases.push_back({"noise first", p, b, 0, noise, {}, 0s, kNoise});
      cases.push_back({"duplicate block", p, b, 0, {}, lostAck});
      // At 10 s the Xmodem receiver has asked for a CRC at 0, 3 and 6 s and gone over to NAK at 9
      // s, so the blocks carry checksums. Ymodem goes on asking with C.
      cases.push_back({y ? "late sender" : "late sender, checksums", p, b, 0, {}, {}, 10s});
    }
  }
  cases.push_back({"clean", Protocol::kAscii, Blocks::kDefault, 0, {}, {}});
  // 5 s lies inside the 10 seconds of silence after which an ASCII receiver gives up.
  cases.push_back({"late sender", Protocol::kAscii, Blocks::kDefault, 0, {}, {}, 5s});
  return cases;
}

const char* Named(Protocol p) {
  return p == Protocol::kXmodem ? "Xmodem" : p == Protocol::kYmodem ? "Ymodem" : "ASCII";
}

// A failed ASSERT leaves the whole test, so the cases after it do not run; the trace says which
// case it was.
TEST(Transfers, FileArrivesWholeThroughEachFault) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(Named(c.protocol)) + (c.blocks == Blocks::k1024 ? " 1K " : " 128 ") +
                 c.name);
    lw::test::TempDir dir;
    std::string content = c.size == 0 ? BoardFile("GAME.ZIP", c.protocol)
                                      : BoardFile("GAME.ZIP", c.protocol).substr(0, c.size);
    auto sender = MakeSender(c.protocol, "GAME.ZIP", content, c.blocks);
    auto receiver = MakeDownload(c.protocol, dir.path(), "GAME.ZIP");
    test::Played played = Play(*sender, *receiver, c.toReceiver, c.toSender, c.senderStart);
    ASSERT_TRUE(receiver->Succeeded()) << receiver->Why();
    EXPECT_TRUE(sender->Succeeded()) << sender->Why();
    EXPECT_EQ(receiver->SavedAs(), "GAME.ZIP");
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"GAME.ZIP"});
    // For the odd size, (3001 + 127) / 128 * 128 is 3072, which is 24 blocks of 128 or three of
    // 1024, so the same formula fits both block sizes there.
    std::string expected = content;
    // Xmodem knows no size: the last block comes padded with Ctrl-Z.
    if (c.protocol == Protocol::kXmodem)
      expected.resize((content.size() + 127) / 128 * 128, '\x1a');
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole file.
    EXPECT_TRUE(ReadFile(dir.path() / "GAME.ZIP") == expected);
    EXPECT_EQ(receiver->Bytes(), static_cast<long long>(expected.size()));
    EXPECT_EQ(played.foreign, c.foreign);
    // Of the three protocols only Ymodem sends the size, in its block 0.
    if (c.protocol == Protocol::kYmodem) {
      EXPECT_EQ(receiver->Size(), content.size());
    }
  }
}

// Play passes the receiver's output to its fault even before the sender has started. That is how
// the early asks are recorded here although no sender hears them.
TEST(Transfers, XmodemFallsBackToChecksumsAfterThreeAsksForCrc) {
  lw::test::TempDir dir;
  std::string content = BoardFile("A", Protocol::kXmodem);
  auto sender = MakeSender(Protocol::kXmodem, "A", content);
  auto receiver = MakeDownload(Protocol::kXmodem, dir.path(), "A");
  std::string asks;
  std::size_t firstBlock = 0;
  Play(
      *sender, *receiver,
      [&](std::string s, int) {
        if (firstBlock == 0) firstBlock = s.size();
        return s;
      },
      [&](std::string s, int) {
        if (asks.size() < 4) asks += s;
        return s;
      },
      10s);
  ASSERT_TRUE(receiver->Succeeded()) << receiver->Why();
  EXPECT_EQ(asks, "CCC\x15");
  // Three bytes come before the data: the start byte, the block number and its complement. A
  // checksum adds one byte where a CRC adds two, so 132 and not 133 shows the fallback.
  EXPECT_EQ(firstBlock, 3u + 128 + 1);
  // This compares with the unpadded content, which holds as long as BoardFile gives Xmodem a whole
  // number of 128-byte blocks.
  EXPECT_TRUE(ReadFile(dir.path() / "A") == content);
}

TEST(Transfers, TenErrorsInARowEndTheTransferAndLeaveNoFile) {
  for (Protocol p : {Protocol::kXmodem, Protocol::kYmodem}) {
    SCOPED_TRACE(Named(p));
    lw::test::TempDir dir;
    auto sender = MakeSender(p, "GAME.ZIP", BoardFile("GAME.ZIP", p));
    auto receiver = MakeDownload(p, dir.path(), "GAME.ZIP");
    // Each resend has a higher index and is damaged again, so the errors pile up with no good
    // block between them. The first two pieces pass, so the failure strikes a file already under
    // way. The length test lets short pieces such as the one-byte end mark through and keeps
    // position 100 inside the piece.
    Play(*sender, *receiver, [](std::string s, int index) {
      return index >= 2 && s.size() > 100 ? test::Flipped(std::move(s), 100) : s;
    });
    EXPECT_FALSE(receiver->Succeeded());
    EXPECT_EQ(receiver->Why(), "gave up after 10 errors in a row");
    EXPECT_EQ(sender->Why(), "the receiver cancelled the transfer");
    EXPECT_TRUE(Names(dir.path()).empty());
  }
}

TEST(Transfers, ReceiverWithNoSenderGivesUpAfterItsAsks) {
  for (Protocol p : {Protocol::kXmodem, Protocol::kYmodem}) {
    SCOPED_TRACE(Named(p));
    lw::test::TempDir dir;
    auto receiver = MakeDownload(p, dir.path(), "GAME.ZIP");
    receiver->Start(0s);
    std::string asked = receiver->TakeOutput();
    int ticks = 0;
    // Ticking at the receiver's own deadline walks through its timeouts without waiting. The cap
    // of 100 ends the loop if the receiver does not finish.
    while (!receiver->Finished() && ticks++ < 100) {
      receiver->Tick(receiver->Deadline());
      asked += receiver->TakeOutput();
    }
    EXPECT_EQ(receiver->Why(), "gave up after 10 errors in a row");
    // Three asks for a CRC 3 s apart, then seven NAKs 10 s apart; Ymodem
    // wants its CRC throughout.
    std::string expected =
        p == Protocol::kXmodem ? "CCC" + std::string(7, '\x15') : std::string(10, 'C');
    // When the tenth ask times out the receiver still sends its cancel, in case a sender is there
    // but was not heard.
    EXPECT_EQ(asked, expected + kCancel + std::string(8, '\b'));
    EXPECT_TRUE(Names(dir.path()).empty());
  }
}

TEST(Transfers, EitherSideCancelsAndNoFileIsLeft) {
  for (Protocol p : {Protocol::kXmodem, Protocol::kYmodem}) {
    for (bool senderCancels : {true, false}) {
      SCOPED_TRACE(std::string(Named(p)) + (senderCancels ? " sender" : " receiver"));
      lw::test::TempDir dir;
      auto sender = MakeSender(p, "GAME.ZIP", BoardFile("GAME.ZIP", p));
      auto receiver = MakeDownload(p, dir.path(), "GAME.ZIP");
      // The cancel strikes while piece 5 is on the wire. A cancelling sender has its cancel bytes
      // joined to that piece, so they arrive together. A cancelling receiver leaves its bytes for
      // Play to collect later in the same step, and the piece reaches a transfer that has already
      // ended.
      Play(*sender, *receiver, OnPiece(5, [&](std::string s) {
        Transfer& stopping = senderCancels ? *sender : *receiver;
        stopping.Cancel("hung up");
        if (senderCancels) return s + sender->TakeOutput();
        return s;
      }));
      EXPECT_TRUE(sender->Finished());
      EXPECT_FALSE(sender->Succeeded());
      EXPECT_FALSE(receiver->Succeeded());
      // The side that stops keeps the reason it was given; the other learns no more than that it
      // was cancelled.
      EXPECT_EQ(sender->Why(), senderCancels ? "hung up" : "the receiver cancelled the transfer");
      EXPECT_EQ(receiver->Why(), senderCancels ? "the sender cancelled the transfer" : "hung up");
      EXPECT_TRUE(Names(dir.path()).empty());
    }
  }
}

// Plays a Ymodem sender by hand: a header with `fields`, then (when the
// receiver takes it) an empty file and the end of the batch.
struct HandPlayed {
  std::string answer;  // to the header
  std::unique_ptr<Download> receiver;
};

// The output of Start is taken and dropped, so the answer holds just what the header brought. Two
// 0x04 bytes close a file, and a header with an empty name ends the batch.
HandPlayed SendHeader(const std::filesystem::path& dir, const std::string& fields) {
  HandPlayed played{{}, MakeDownload(Protocol::kYmodem, dir, "SCRIPT.ZIP")};
  Transfer& r = *played.receiver;
  r.Start(0s);
  r.TakeOutput();
  r.Feed(YmodemHeader(fields), 1s);
  played.answer = r.TakeOutput();
  // A refused header ends the receiver at once, and then there is no file to play out.
  if (!r.Finished()) {
    r.Feed("\x04", 2s);
    r.Feed("\x04", 2s);
    r.Feed(YmodemHeader(std::string(1, '\0')), 3s);
  }
  return played;
}

// The fields are the name, a NUL, then the size in decimal. The literals are split because \0
// directly before 100 would be read as the octal escape \010 and a 0. The s suffix covers the
// joined literal and keeps the NUL, where a plain C string would end.
TEST(Transfers, YmodemRefusesUnsafeNamesAndHugeSizes) {
  struct Refusal {
    std::string fields;
    std::string why;
  };
  using namespace std::string_literals;
  // The last path element is judged before the way to it: "../.bashrc" is refused for its dot and
  // not for climbing, while "../../X" has a plain last element and is refused for climbing.
  // Backslashes part elements just as slashes do. 1073741825 is one byte over 1 GiB, and the
  // longer number does not fit in 64 bits but must still count as too large.
  const Refusal refusals[] = {
      {"\0"s
       "100",
       "the sender sent no file"},
      {".\0"s
       "100",
       "refused: the file name \".\" names a directory"},
      {"..\0"s
       "100",
       "refused: the file name \"..\" names a directory"},
      {"a/..\0"s
       "100",
       "refused: the file name \"a/..\" names a directory"},
      {"dir/\0"s
       "100",
       "refused: no file name in \"dir/\""},
      {"C:\\DOS\\\0"s
       "100",
       "refused: no file name in \"C:\\DOS\\\""},
      {".profile\0"s
       "100",
       "refused: the file name \".profile\" starts with a dot"},
      {"../.bashrc\0"s
       "100",
       "refused: the file name \".bashrc\" starts with a dot"},
      {"../../X\0"s
       "100",
       "refused: the file name \"../../X\" climbs out of the downloads directory"},
      {"C:\\TELIX\\..\\..\\X\0"s
       "100",
       "refused: the file name \"C:\\TELIX\\..\\..\\X\" climbs out of the downloads directory"},
      {"GAME\x01.ZIP\0"s
       "100",
       "refused: the file name holds a control character"},
      {"GAME\x7f.ZIP\0"s
       "100",
       "refused: the file name holds a control character"},
      {"GAME\n.ZIP\0"s
       "100",
       "refused: the file name holds a control character"},
      {"BIG.ZIP\0"s
       "1073741825 0 100644",
       "refused: the sender's file \"BIG.ZIP\" is larger than 1 GiB"},
      {"BIG.ZIP\0"s
       "99999999999999999999999",
       "refused: the sender's file \"BIG.ZIP\" is larger than 1 GiB"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.fields);
    lw::test::TempDir dir;
    HandPlayed played = SendHeader(dir.path(), r.fields);
    EXPECT_TRUE(played.receiver->Finished());
    EXPECT_EQ(played.receiver->Why(), r.why);
    // An empty name means that the batch is over, which is no refusal, so its answer is not
    // compared with the cancel.
    if (r.why.starts_with("refused")) {
      EXPECT_EQ(played.answer, kCancel + std::string(8, '\b'));
    }
    EXPECT_TRUE(Names(dir.path()).empty());
    // Taken literally, "../.bashrc" would land beside the temporary directory, so that place is
    // looked at as well.
    EXPECT_TRUE(Names(dir.path().parent_path()).count(".bashrc") == 0);
  }
}

// SendHeader sends no data blocks, so a size of 0 is what lets the first two files complete. The
// third size is exactly 1 GiB, the largest accepted; its header gets the same answer, but the file
// then ends short.
TEST(Transfers, YmodemKeepsOnlyTheLastElementOfASendersPath) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> names[] = {
      {"C:\\DOS\\GAME.ZIP\0"s
       "0",
       "GAME.ZIP"},
      {"/etc/passwd\0"s
       "0",
       "passwd"},
      {"BIG.ZIP\0"s
       "1073741824 14000000000 100644",
       "BIG.ZIP"},
  };
  for (const auto& [fields, saved] : names) {
    SCOPED_TRACE(fields);
    lw::test::TempDir dir;
    HandPlayed played = SendHeader(dir.path(), fields);
    // An accepted header gets an ACK and a C that asks for the data. In one literal, \x06C would
    // be read as a single escape.
    EXPECT_EQ(played.answer,
              "\x06"
              "C");
    if (saved == "BIG.ZIP") {
      EXPECT_EQ(played.receiver->Why(), "the file ended after 0 of 1073741824 bytes");
      EXPECT_TRUE(Names(dir.path()).empty());
      continue;
    }
    ASSERT_TRUE(played.receiver->Succeeded()) << played.receiver->Why();
    EXPECT_EQ(played.receiver->SavedAs(), saved);
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{saved});
  }
}

// The number goes before the last extension, or at the end when there is none, and counts up past
// names already taken: with GAME.ZIP and GAME-1.ZIP there, the new file becomes GAME-2.ZIP.
TEST(Transfers, AnExistingFileIsKeptAndTheNewOneTakesTheNextFreeName) {
  const std::tuple<std::vector<std::string>, std::string, std::string> cases[] = {
      {{"GAME.ZIP"}, "GAME.ZIP", "GAME-1.ZIP"},
      {{"GAME.ZIP", "GAME-1.ZIP"}, "GAME.ZIP", "GAME-2.ZIP"},
      {{"README"}, "README", "README-1"},
      {{"A.TAR.GZ"}, "A.TAR.GZ", "A.TAR-1.GZ"},
  };
  for (const auto& [existing, name, saved] : cases) {
    SCOPED_TRACE(saved);
    lw::test::TempDir dir;
    for (const std::string& file : existing) std::ofstream(dir.path() / file) << "old " << file;
    std::string content = BoardFile(name, Protocol::kXmodem);
    auto sender = MakeSender(Protocol::kXmodem, name, content);
    auto receiver = MakeDownload(Protocol::kXmodem, dir.path(), name);
    Play(*sender, *receiver);
    ASSERT_TRUE(receiver->Succeeded()) << receiver->Why();
    EXPECT_EQ(receiver->SavedAs(), saved);
    for (const std::string& file : existing) EXPECT_EQ(ReadFile(dir.path() / file), "old " + file);
    EXPECT_TRUE(ReadFile(dir.path() / saved) == content);
    // Exactly one name more than before means that no temporary file stays behind either.
    EXPECT_EQ(Names(dir.path()).size(), existing.size() + 1);
  }
}

// Whatever holds the name counts as taken, not just a regular file. The script gives no name here,
// so the one in the Ymodem header is used, and the size in that header cuts the padded block back
// to one byte.
TEST(Transfers, ADirectoryAtTheNameIsPassedOverToo) {
  lw::test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "GAME.ZIP");
  auto sender = MakeSender(Protocol::kYmodem, "GAME.ZIP", "x");
  auto receiver = MakeDownload(Protocol::kYmodem, dir.path(), "");
  Play(*sender, *receiver);
  ASSERT_TRUE(receiver->Succeeded()) << receiver->Why();
  EXPECT_EQ(receiver->SavedAs(), "GAME-1.ZIP");
  EXPECT_EQ(ReadFile(dir.path() / "GAME-1.ZIP"), "x");
}

// 0644 without the bits of 027 is 0640. The umask belongs to the whole process, so the old one is
// put back right after Finish, before the result is looked at; the file's mode must be settled by
// then.
TEST(DownloadStore, IsMode0644LessTheUmask) {
  lw::test::TempDir dir;
  mode_t old = umask(027);
  DownloadStore file(dir.path());
  ASSERT_TRUE(file.Begin("A.TXT", NamedBy::kScript)) << file.Why();
  file.Write("text");
  bool committed = file.Finish();
  umask(old);
  ASSERT_TRUE(committed) << file.Why();
  struct stat st {};
  ASSERT_EQ(stat((dir.path() / "A.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// 600 bytes fit under the limit of 1000, but 401 more would make 1001. The refused write spoils
// the whole file: Finish fails too, and the first 600 bytes are not kept.
TEST(DownloadStore, RefusesBytesPastItsLimitAndLeavesNothing) {
  lw::test::TempDir dir;
  DownloadStore file(dir.path(), 1000);
  ASSERT_TRUE(file.Begin("BIG", NamedBy::kScript)) << file.Why();
  EXPECT_TRUE(file.Write(std::string(600, 'a')));
  EXPECT_FALSE(file.Write(std::string(401, 'a')));
  EXPECT_EQ(file.Why(), "the file is larger than 1000 bytes");
  EXPECT_FALSE(file.Finish());
  EXPECT_TRUE(Names(dir.path()).empty());
}

// The directory is opened at Start, so the transfer ends there, before a sender has sent anything.
TEST(DownloadStore, SaysWhyWhenTheDirectoryIsMissing) {
  lw::test::TempDir dir;
  auto receiver = MakeDownload(Protocol::kXmodem, dir.path() / "none", "A");
  receiver->Start(0s);
  EXPECT_TRUE(receiver->Finished());
  EXPECT_EQ(receiver->Why(), "cannot open the downloads directory " +
                                 (dir.path() / "none").string() + ": No such file or directory");
}

TEST(Transfers, BytesAfterTheEndAreTheBoardsAgain) {
  lw::test::TempDir dir;
  auto sender = MakeSender(Protocol::kXmodem, "A", "x");
  auto receiver = MakeDownload(Protocol::kXmodem, dir.path(), "A");
  // The single block is piece 0 and the end mark goes out twice, as pieces 1 and 2, so the board's
  // text arrives in the same piece as the end. The receiver must stop at the mark and give back
  // everything behind it.
  const std::string after = "\r\nPress (Enter) to continue?";
  test::Played played =
      Play(*sender, *receiver, OnPiece(2, [&](std::string s) { return s + after; }));
  ASSERT_TRUE(receiver->Succeeded()) << receiver->Why();
  EXPECT_EQ(played.foreign, after);
}

TEST(Ascii, EndsAtCtrlZOrAfterTenSecondsOfSilence) {
  lw::test::TempDir dir;
  auto atCtrlZ = MakeDownload(Protocol::kAscii, dir.path(), "A.TXT");
  atCtrlZ->Start(0s);
  atCtrlZ->Feed("line one\r\n", 1s);
  // Ctrl-Z ends the file in the middle of a piece. It is not saved itself, and what follows it
  // goes back as foreign.
  atCtrlZ->Feed("line two\x1a\r\ncontinue?", 2s);
  ASSERT_TRUE(atCtrlZ->Succeeded()) << atCtrlZ->Why();
  EXPECT_EQ(ReadFile(dir.path() / "A.TXT"), "line one\r\nline two");
  EXPECT_EQ(atCtrlZ->TakeForeign(), "\r\ncontinue?");

  auto silent = MakeDownload(Protocol::kAscii, dir.path(), "B.TXT");
  silent->Start(0s);
  // Silence is counted from the last bytes: text at 4 s puts the deadline at 14 s, so the tick at
  // 13 s must not end the file.
  silent->Feed("text", 4s);
  silent->Tick(13s);
  EXPECT_FALSE(silent->Finished());
  EXPECT_EQ(silent->Deadline(), 14s);
  silent->Tick(14s);
  ASSERT_TRUE(silent->Succeeded()) << silent->Why();
  EXPECT_EQ(ReadFile(dir.path() / "B.TXT"), "text");

  auto nothing = MakeDownload(Protocol::kAscii, dir.path(), "C.TXT");
  // When no bytes came at all, the silence is a failure, and no empty C.TXT is made.
  nothing->Start(0s);
  nothing->Tick(10s);
  EXPECT_EQ(nothing->Why(), "nothing came in 10 seconds");

  auto cancelled = MakeDownload(Protocol::kAscii, dir.path(), "D.TXT");
  cancelled->Start(0s);
  cancelled->Feed("part", 1s);
  cancelled->Cancel("hung up");
  EXPECT_EQ(cancelled->Why(), "hung up");
  // A cancel drops what had come, so D.TXT is missing although part of it arrived.
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"A.TXT", "B.TXT"}));
}

// A script's name is cut to its last element even when its path climbs, whereas a climbing path
// from a sender is refused. The name ".." has no file name to cut to, and as it is known before
// the transfer it is refused at Start.
TEST(Transfers, ScriptNamesAreMadeSafeToo) {
  lw::test::TempDir dir;
  auto receiver = MakeDownload(Protocol::kXmodem, dir.path(), "..\\..\\GAME.ZIP");
  auto sender = MakeSender(Protocol::kXmodem, "GAME.ZIP", "x");
  Play(*sender, *receiver);
  EXPECT_EQ(receiver->SavedAs(), "GAME.ZIP");
  auto refused = MakeDownload(Protocol::kAscii, dir.path(), "..");
  refused->Start(0s);
  EXPECT_EQ(refused->Why(), "refused: the file name \"..\" names a directory");
}

}  // namespace
}  // namespace lw::call

namespace lw::call {
namespace {

// Block 2 is missing, and no resend of block 3 could fill the gap, so the receiver cancels at once
// and does not ask again. The first TakeOutput also holds the opening C, because the output of
// Start had not been taken.
TEST(Transfers, ABlockOutOfOrderCancels) {
  lw::test::TempDir dir;
  auto r = MakeDownload(Protocol::kXmodem, dir.path(), "A");
  r->Start(0s);
  r->Feed(xmodem::MakeBlock(1, "one", Blocks::k128, xmodem::BlockCheck::kCrc16, '\x1a'), 1s);
  EXPECT_EQ(r->TakeOutput(), "C\x06");
  r->Feed(xmodem::MakeBlock(3, "three", Blocks::k128, xmodem::BlockCheck::kCrc16, '\x1a'), 2s);
  EXPECT_EQ(r->Why(), "the sender's blocks came out of order");
  EXPECT_EQ(r->TakeOutput(), kCancel + std::string(8, '\b'));
  EXPECT_TRUE(Names(dir.path()).empty());
}

// The file is complete at its second 0x04; the empty header only ends the batch. Timing out on
// that header, or being cancelled while waiting for it, must therefore still count as success.
TEST(Transfers, YmodemBatchWhoseEmptyHeaderNeverComesKeepsItsFile) {
  using namespace std::string_literals;
  for (bool senderCancels : {false, true}) {
    lw::test::TempDir dir;
    HandPlayed played = [&] {
      HandPlayed p{{}, MakeDownload(Protocol::kYmodem, dir.path(), "")};
      p.receiver->Start(0s);
      p.receiver->Feed(YmodemHeader("A.TXT\0"s
                                    "2"),
                       1s);
      p.receiver->Feed(xmodem::MakeBlock(1, "hi", Blocks::k128, xmodem::BlockCheck::kCrc16, '\x1a'),
                       1s);
      p.receiver->Feed("\x04\x04", 2s);
      return p;
    }();
    Download& r = *played.receiver;
    if (senderCancels) r.Feed("\x18\x18", 3s);
    // Twenty ticks are the most the receiver gets for giving up on the header.
    for (int ticks = 0; !r.Finished() && ticks < 20; ++ticks) r.Tick(r.Deadline());
    ASSERT_TRUE(r.Succeeded()) << r.Why();
    EXPECT_EQ(r.SavedAs(), "A.TXT");
    EXPECT_EQ(ReadFile(dir.path() / "A.TXT"), "hi");
  }
}

}  // namespace
}  // namespace lw::call

// The receivers alone: bytes and a virtual clock in, bytes and events out,
// no directory anywhere.
namespace lw::call {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// The events of a receiver in a short form: "begins GAME.ZIP 3", "data 3",
// "ends", "refused: why". A run of data is one line with its total.
struct Recorder {
  std::vector<std::string> lines;
  // The data of all files in a batch runs together here: "a" and then "bb" give "abb".
  std::string data;

  void Take(Transfer& receiver) {
    for (const FileEvent& event : receiver.TakeEvents()) {
      switch (event.kind) {
        case FileEvent::kBegins:
          // With neither name nor size, as in Xmodem, the line is "begins " with its trailing
          // space.
          lines.push_back("begins " + event.name +
                          (event.size ? " " + std::to_string(*event.size) : ""));
          break;
        case FileEvent::kData:
          // Two events of 128 bytes turn one line from "data 0" into "data 128" and then "data
          // 256", so the expected lists do not depend on how the receiver splits its data. An
          // event of another kind ends the run. The sum is read back from behind the five
          // characters of "data ".
          if (lines.empty() || !lines.back().starts_with("data ")) lines.push_back("data 0");
          lines.back() = "data " + std::to_string(std::stoll(lines.back().substr(5)) +
                                                  static_cast<long long>(event.bytes.size()));
          data += event.bytes;
          break;
        case FileEvent::kEnds:
          lines.push_back("ends");
          break;
        case FileEvent::kRefused:
          lines.push_back("refused: " + event.why);
          break;
      }
    }
  }
};

// Feeds `pieces` one second apart, taking the events and the answers.
struct Fed {
  Recorder events;
  // The first entry is the output of Start, so there is one entry more than there are pieces.
  std::vector<std::string> answers;  // the receiver's output after each piece
};

// Time reaches the receiver only through Feed, as nothing here calls Tick. Events and output are
// taken after each piece, so every answer belongs to one piece.
Fed FeedPieces(Transfer& receiver, const std::vector<std::string>& pieces) {
  Fed fed;
  receiver.Start(0s);
  fed.events.Take(receiver);
  fed.answers.push_back(receiver.TakeOutput());
  Micros now = 0s;
  for (const std::string& piece : pieces) {
    now += 1s;
    receiver.Feed(piece, now);
    fed.events.Take(receiver);
    fed.answers.push_back(receiver.TakeOutput());
  }
  return fed;
}

// Short data is padded with Ctrl-Z: "one" is followed by 125 bytes of it.
std::string Block(std::uint8_t n, std::string_view data) {
  return xmodem::MakeBlock(n, data, Blocks::k128, xmodem::BlockCheck::kCrc16, '\x1a');
}

const std::string kCancelled = std::string(8, '\x18') + std::string(8, '\b');

TEST(Receivers, SayWhatTheyReceivedAsEvents) {
  // With no store behind the receiver, names and sizes come through unjudged: the path and the
  // \xe9 bytes stay, and the oversized number is held at the top of a signed 64-bit integer
  // instead of being refused. One ASCII case splits the board's starting line over two pieces, so
  // it must be found across feeds; "line one" with its line end is 10 bytes and "two" is 3, which
  // makes 13.
  const struct {
    const char* name;
    Protocol protocol;
    std::vector<std::string> pieces;
    std::vector<std::string> events;
    std::string data;
  } cases[] = {
      {"Xmodem: no name, the padded blocks",
       Protocol::kXmodem,
       {Block(1, "one"), Block(2, "two"), "\x04", "\x04"},
       {"begins ", "data 256", "ends"},
       "one" + std::string(125, '\x1a') + "two" + std::string(125, '\x1a')},
      {"Ymodem: the sender's name and size as it sent them, cut to the size",
       Protocol::kYmodem,
       {test::YmodemHeader("C:\\DL\\\xe9t\xe9.zip\0"s
                           "5 0 100644"),
        Block(1, "hello"), "\x04", "\x04", test::YmodemHeader(std::string(1, '\0'))},
       {"begins C:\\DL\\\xe9t\xe9.zip 5", "data 5", "ends"},
       "hello"},
      {"Ymodem: two files in a batch",
       Protocol::kYmodem,
       {test::YmodemHeader("A\0"s
                           "1"),
        Block(1, "a"), "\x04", "\x04",
        test::YmodemHeader("B\0"s
                           "2"),
        Block(1, "bb"), "\x04", "\x04", test::YmodemHeader(std::string(1, '\0'))},
       {"begins A 1", "data 1", "ends", "begins B 2", "data 2", "ends"},
       "abb"},
      {"Ymodem: a size past what a number holds stands as the largest",
       Protocol::kYmodem,
       {test::YmodemHeader("BIG\0"s
                           "99999999999999999999999")},
       {"begins BIG 9223372036854775807"},
       ""},
      {"ASCII: the file starts after the board's line that starts it",
       Protocol::kAscii,
       {"Sending File(s) - Start your", " download ...\r\nline one\r\n", "two\x1a"},
       {"begins ", "data 13", "ends"},
       "line one\r\ntwo"},
      {"ASCII: without that line everything is the file, up to the Ctrl-Z",
       Protocol::kAscii,
       {"plain text\r\n", "more\x1a"},
       {"begins ", "data 16", "ends"},
       "plain text\r\nmore"},
      {"ASCII: a long text without it is the file from its start",
       Protocol::kAscii,
       {std::string(1025, 'x')},
       {"begins ", "data 1025"},
       std::string(1025, 'x')},
  };
  // The 1025 bytes hold no Ctrl-Z, so that case has data but no "ends". It shows that the receiver
  // stops holding text back in wait for the starting line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto receiver = MakeReceiver(c.protocol);
    Fed fed = FeedPieces(*receiver, c.pieces);
    EXPECT_EQ(fed.events.lines, c.events);
    EXPECT_TRUE(fed.events.data == c.data);
    EXPECT_EQ(receiver->Bytes(), static_cast<long long>(c.data.size()));
  }
}

// The block brings 128 of 300 bytes, so the first 0x04 already shows the shortfall. Asking for the
// mark again could not bring the other 172 bytes.
TEST(Receivers, AYmodemFileShortOfItsSizeIsCancelledAtItsEnd) {
  auto receiver = MakeReceiver(Protocol::kYmodem);
  Fed fed = FeedPieces(*receiver, {test::YmodemHeader("GAME.ZIP\0"s
                                                      "300"),
                                   Block(1, "only 128"), "\x04"});
  EXPECT_EQ(fed.answers.back(), kCancelled) << "the sender hears at once, not after its retries";
  EXPECT_EQ(fed.events.lines,
            (std::vector<std::string>{"begins GAME.ZIP 300", "data 128",
                                      "refused: the file ended after 128 of 300 bytes"}));
  EXPECT_TRUE(receiver->Finished());
  EXPECT_EQ(receiver->Why(), "the file ended after 128 of 300 bytes");
}

// The output of Feed is left untaken, so the answer is still waiting when Cancel comes. Were it
// sent ahead of the cancel, the sender would take the piece as accepted. ASCII has no answers to
// send, so its output stays empty.
TEST(Receivers, ACancelTakesThePlaceOfTheAnswerNotYetSentAndRefusesTheFile) {
  for (Protocol p : {Protocol::kXmodem, Protocol::kYmodem, Protocol::kAscii}) {
    SCOPED_TRACE(Named(p));
    auto receiver = MakeReceiver(p);
    Recorder events;
    receiver->Start(0s);
    receiver->TakeOutput();
    receiver->Feed(p == Protocol::kYmodem   ? test::YmodemHeader("A\0"s
                                                                   "9")
                   : p == Protocol::kXmodem ? Block(1, "x")
                                            : "x",
                   1s);
    receiver->Cancel("the disk is full");
    events.Take(*receiver);
    EXPECT_EQ(receiver->TakeOutput(), p == Protocol::kAscii ? "" : kCancelled);
    EXPECT_EQ(events.lines.back(), "refused: the disk is full");
    EXPECT_EQ(receiver->Why(), "the disk is full");
  }
}

}  // namespace
}  // namespace lw::call

// A receiver and the store together, the disk failing.
namespace lw::call {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// The real calls, but the `failWrite`th write (from 0) fails with ENOSPC.
class FullDisk : public PosixCalls {
 public:
  explicit FullDisk(int failWrite) : failWrite_(failWrite) {}
  ssize_t Write(int fd, const void* data, size_t size) override {
    // The count runs over all files written through this object and rises on the failing call too,
    // so one write fails and later ones go through. The cause is left in errno, where callers of
    // write look for it.
    if (writes_++ == failWrite_) {
      errno = ENOSPC;
      return -1;
    }
    return PosixCalls::Write(fd, data, size);
  }

 private:
  int failWrite_;
  int writes_ = 0;
};

// The calls object is declared before the download that writes through it, so it is destroyed
// after it. The store's reason becomes the receiver's, while the sender sees an ordinary cancel.
TEST(Downloads, AFullDiskCancelsTheTransferWithTheStoresReason) {
  lw::test::TempDir dir;
  FullDisk calls(0);
  auto sender = MakeSender(Protocol::kXmodem, "GAME.ZIP", std::string(300 * 1024, 'z'));
  auto download = MakeDownload(Protocol::kXmodem, dir.path(), "GAME.ZIP", calls);
  Play(*sender, *download);
  EXPECT_FALSE(download->Succeeded());
  EXPECT_EQ(download->Why(), "cannot write GAME.ZIP: No space left on device (error 61)");
  EXPECT_EQ(sender->Why(), "the receiver cancelled the transfer");
  EXPECT_TRUE(download->Files().empty());
  EXPECT_TRUE(Names(dir.path()).empty());
}

// A.ZIP is taken, so the first file is saved as A-1.ZIP. The later failure must not undo that
// finished file: Files still lists it, and Unsaved names the one that was lost.
TEST(Downloads, ABatchWhoseSecondFileFailsKeepsTheFirstAndNamesBoth) {
  lw::test::TempDir dir;
  std::ofstream(dir.path() / "A.ZIP") << "old";
  FullDisk calls(1);  // the first file's write goes through, the second's not
  auto download = MakeDownload(Protocol::kYmodem, dir.path(), "GAME.ZIP", calls);
  download->Start(0s);
  download->Feed(YmodemHeader("A.ZIP\0"s
                              "1"),
                 1s);
  download->Feed(xmodem::MakeBlock(1, "a", Blocks::k128, xmodem::BlockCheck::kCrc16, '\x1a'), 1s);
  download->Feed("\x04\x04", 1s);
  download->Feed(YmodemHeader("B.ZIP\0"s
                              "1"),
                 2s);
  download->Feed(xmodem::MakeBlock(1, "b", Blocks::k128, xmodem::BlockCheck::kCrc16, '\x1a'), 2s);
  // The answers so far are thrown away, so the next output is what the end of the second file
  // brings. The write error shows up there, and the cancel stands in place of the ACK that would
  // have told the sender the file had arrived.
  download->TakeOutput();
  download->Feed("\x04\x04", 2s);
  EXPECT_EQ(download->TakeOutput(), kCancel + std::string(8, '\b'));
  EXPECT_TRUE(download->Finished());
  EXPECT_EQ(download->Why(), "cannot write B.ZIP: No space left on device (error 61)");
  ASSERT_EQ(download->Files().size(), 1u);
  EXPECT_EQ(download->Files()[0].name, "A-1.ZIP") << "the name it has on the disk";
  EXPECT_EQ(download->Files()[0].bytes, 1);
  EXPECT_EQ(download->Unsaved(), "B.ZIP");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"A.ZIP", "A-1.ZIP"}));
}

// What the progress line shows while a file comes: its name on the disk.
TEST(Downloads, TheFileComingIsNamedAsItWillBeOnTheDisk) {
  lw::test::TempDir dir;
  std::ofstream(dir.path() / "GAME.ZIP") << "old";
  auto xmodem = MakeDownload(Protocol::kXmodem, dir.path(), "GAME.ZIP");
  xmodem->Start(0s);
  // The script's name is known at Start, and with GAME.ZIP taken the free name is already chosen
  // by then.
  EXPECT_EQ(xmodem->Current(), "GAME-1.ZIP");
  auto ymodem = MakeDownload(Protocol::kYmodem, dir.path(), "GAME.ZIP");
  ymodem->Start(0s);
  // The script's name is not shown for Ymodem, because the sender's header is what names the file.
  EXPECT_EQ(ymodem->Current(), "") << "no file has begun";
  ymodem->Feed(YmodemHeader("/pub/\xe9T\xe9.ZIP\0"s
                            "9"),
               1s);
  // The path is cut off and each \xe9 byte becomes an underscore.
  EXPECT_EQ(ymodem->Current(), "_T_.ZIP");
  // A refused name is never shown on the terminal: it may hold anything.
  auto refused = MakeDownload(Protocol::kYmodem, dir.path(), "GAME.ZIP");
  // The last element of this name is "..", so the header is refused; the escape sequence stands in
  // the part before the slash.
  refused->Start(0s);
  refused->Feed(YmodemHeader("\x1b[2J/..\0"s
                             "9"),
                1s);
  EXPECT_TRUE(refused->Finished());
  EXPECT_EQ(refused->Current(), "");
}

}  // namespace
}  // namespace lw::call
