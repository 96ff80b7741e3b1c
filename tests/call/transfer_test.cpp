/*
 * Checks the Xmodem, Ymodem and ASCII transfers and the file a download is saved to. Most tests
 * let Play run a sender against a receiver on a virtual clock, with faults that change, drop or
 * add to single pieces on the way; others feed a receiver by hand with blocks and times of their
 * own. Times are plain arguments, so timeouts of many seconds cost no real time. A fresh temporary
 * directory takes the downloads, and its list of names shows whether a failed transfer left
 * anything behind.
 */
#include "call/transfer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "call/download_file.h"
#include "call/peer.h"
#include "call/transfer_rig.h"
#include "call/xmodem.h"
#include "support/temp_dir.h"

namespace lw::call {
namespace {

using namespace std::chrono_literals;
using test::Fault;
using test::Names;
using test::Play;
using test::ReadFile;
using test::YmodemHeader;

// Eight CAN bytes, what a receiver sends to call a transfer off. The tests expect eight backspaces
// after them.
const std::string kCancel = std::string(8, '\x18');
// Text that holds the bytes 0x01, 0x04 and 0x18, which start a block, end a file and cancel, so a
// receiver must not act on them one by one. The literal is split because "\x01AB" would be read as
// a single hex escape.
const std::string kNoise =
    "Sending File(s) - Start your download ...\r\n\x01"
    "AB\x1b[0m\x04\x18 ";

// Makes a fault that applies `change` to piece number `which` and passes the others on untouched.
// Play counts the pieces from 0 for each direction, and repeated blocks count too, so a damaged
// piece is not damaged again when it is sent once more.
Fault OnPiece(int which, std::function<std::string(std::string)> change) {
  return [which, change](std::string piece, int index) {
    return index == which ? change(std::move(piece)) : piece;
  };
}

// One run of the table test. Empty faults leave the wire alone, and `foreign` is what the receiver
// must hand back as not belonging to the transfer.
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

// Builds the table: both block protocols with both block sizes go through the same seven cases,
// and ASCII gets two of its own.
std::vector<Case> Cases() {
  Fault corrupt = OnPiece(3, [](std::string s) { return test::Flipped(std::move(s), 50); });
  Fault drop = OnPiece(3, [](std::string) { return std::string(); });
  Fault noise = OnPiece(0, [](std::string s) { return kNoise + s; });
  // Loses one of the receiver's answers. The sender then repeats a block that the receiver already
  // has, which must be acknowledged but not written twice.
  Fault lostAck = OnPiece(4, [](std::string) { return std::string(); });
  std::vector<Case> cases;
  for (Protocol p : {Protocol::kXmodem, Protocol::kYmodem}) {
    bool y = p == Protocol::kYmodem;
    for (Blocks b : {Blocks::k128, Blocks::k1024}) {
      cases.push_back({"clean", p, b, 0, {}, {}});
      cases.push_back({"odd size", p, b, 3001, {}, {}});
      cases.push_back({"corrupted byte", p, b, 0, corrupt, {}});
      cases.push_back({"dropped block", p, b, 0, drop, {}});
      cases.push_back({"noise first", p, b, 0, noise, {}, 0s, kNoise});
      cases.push_back({"duplicate block", p, b, 0, {}, lostAck});
      // At 10 s the Xmodem receiver has asked for a CRC at 0, 3 and 6 s and gone over to NAK at 9
      // s, so this sender uses checksums. Ymodem goes on asking for a CRC.
      cases.push_back({y ? "late sender" : "late sender, checksums", p, b, 0, {}, {}, 10s});
    }
  }
  // ASCII has no blocks to check or repeat, so it gets no case with damage. Five seconds late is
  // still within the ten seconds of silence that end it.
  cases.push_back({"clean", Protocol::kAscii, Blocks::kDefault, 0, {}, {}});
  cases.push_back({"late sender", Protocol::kAscii, Blocks::kDefault, 0, {}, {}, 5s});
  return cases;
}

const char* Named(Protocol p) {
  return p == Protocol::kXmodem ? "Xmodem" : p == Protocol::kYmodem ? "Ymodem" : "ASCII";
}

TEST(Transfers, FileArrivesWholeThroughEachFault) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(std::string(Named(c.protocol)) + (c.blocks == Blocks::k1024 ? " 1K " : " 128 ") +
                 c.name);
    lw::test::TempDir dir;
    // 3001 bytes fill neither block size: 23 blocks of 128 leave 57 bytes, and 2 blocks of 1024
    // leave 953.
    std::string content = c.size == 0 ? BoardFile("GAME.ZIP", c.protocol)
                                      : BoardFile("GAME.ZIP", c.protocol).substr(0, c.size);
    auto sender = MakeSender(c.protocol, "GAME.ZIP", content, c.blocks);
    auto receiver = MakeReceiver(c.protocol, dir.path(), "GAME.ZIP");
    test::Played played = Play(*sender, *receiver, c.toReceiver, c.toSender, c.senderStart);
    // ASSERT ends the whole test at the first case that fails, and the trace above names that
    // case.
    ASSERT_TRUE(receiver->Succeeded()) << receiver->Why();
    EXPECT_TRUE(sender->Succeeded()) << sender->Why();
    EXPECT_EQ(receiver->SavedAs(), "GAME.ZIP");
    // The file must be alone in the directory, so a working file under another name would be
    // noticed as well.
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"GAME.ZIP"});
    // For Xmodem the size is rounded up to a multiple of 128, also in the 1K cases: 3001 becomes
    // (3001 + 127) / 128 * 128 = 3072. A size that is already a multiple stays as it is.
    std::string expected = content;
    // Xmodem knows no size: the last block comes padded with Ctrl-Z.
    if (c.protocol == Protocol::kXmodem)
      expected.resize((content.size() + 127) / 128 * 128, '\x1a');
    // Comparing inside EXPECT_TRUE keeps the contents of both files out of the message when they
    // differ.
    EXPECT_TRUE(ReadFile(dir.path() / "GAME.ZIP") == expected);
    EXPECT_EQ(receiver->Bytes(), static_cast<long long>(expected.size()));
    EXPECT_EQ(played.foreign, c.foreign);
    if (c.protocol == Protocol::kYmodem) {
      // Ymodem's block 0 tells the receiver the size, so it can cut the padding off; hence the
      // exact content is expected above.
      EXPECT_EQ(receiver->Size(), content.size());
    }
  }
}

// The sender starts at 10 s, after the receiver has given up on a CRC. The two faults change
// nothing; they listen to what passes.
TEST(Transfers, XmodemFallsBackToChecksumsAfterThreeAsksForCrc) {
  lw::test::TempDir dir;
  std::string content = BoardFile("A", Protocol::kXmodem);
  auto sender = MakeSender(Protocol::kXmodem, "A", content);
  auto receiver = MakeReceiver(Protocol::kXmodem, dir.path(), "A");
  std::string asks;
  std::size_t firstBlock = 0;
  Play(
      *sender, *receiver,
      [&](std::string s, int) {
        if (firstBlock == 0) firstBlock = s.size();
        return s;
      },
      [&](std::string s, int) {
        // Play calls this fault even before the sender has started, so the asks that reach nobody
        // are recorded too.
        if (asks.size() < 4) asks += s;
        return s;
      },
      10s);
  ASSERT_TRUE(receiver->Succeeded()) << receiver->Why();
  EXPECT_EQ(asks, "CCC\x15");
  // Three bytes of head (the start byte, the block number and its complement), 128 of data and one
  // of checksum make 132; a CRC would take two bytes at the end.
  EXPECT_EQ(firstBlock, 3u + 128 + 1);
  EXPECT_TRUE(ReadFile(dir.path() / "A") == content);
}

TEST(Transfers, TenErrorsInARowEndTheTransferAndLeaveNoFile) {
  for (Protocol p : {Protocol::kXmodem, Protocol::kYmodem}) {
    SCOPED_TRACE(Named(p));
    lw::test::TempDir dir;
    auto sender = MakeSender(p, "GAME.ZIP", BoardFile("GAME.ZIP", p));
    auto receiver = MakeReceiver(p, dir.path(), "GAME.ZIP");
    // Damages each long piece from number 2 on, repeats included, so no retry can succeed. Short
    // pieces such as a cancel pass unharmed. The first two pieces arrive whole, so the failure
    // comes in the middle of a transfer.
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
    auto receiver = MakeReceiver(p, dir.path(), "GAME.ZIP");
    receiver->Start(0s);
    std::string asked = receiver->TakeOutput();
    int ticks = 0;
    // No sender and no Play here: jumping straight to each deadline makes the receiver time out at
    // once. The count of ticks ends the loop should the receiver never give up.
    while (!receiver->Finished() && ticks++ < 100) {
      receiver->Tick(receiver->Deadline());
      asked += receiver->TakeOutput();
    }
    EXPECT_EQ(receiver->Why(), "gave up after 10 errors in a row");
    // Three asks for a CRC 3 s apart, then seven NAKs 10 s apart; Ymodem
    // wants its CRC throughout.
    std::string expected =
        p == Protocol::kXmodem ? "CCC" + std::string(7, '\x15') : std::string(10, 'C');
    // Start sends the first ask and nine timeouts send the rest, 3 + 7 = 10 for Xmodem. The tenth
    // timeout sends the cancel instead.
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
      auto receiver = MakeReceiver(p, dir.path(), "GAME.ZIP");
      // The fault is used as a hook into the middle of the transfer: while piece 5 is on its way,
      // one of the two sides is told to stop.
      Play(*sender, *receiver, OnPiece(5, [&](std::string s) {
        Transfer& stopping = senderCancels ? *sender : *receiver;
        stopping.Cancel("hung up");
        // The sender's cancel bytes are taken out here and joined to the piece, so the receiver
        // gets the block and the cancel in one Feed. A cancelling receiver needs no such step,
        // since Play picks up its output next.
        if (senderCancels) return s + sender->TakeOutput();
        return s;
      }));
      EXPECT_TRUE(sender->Finished());
      EXPECT_FALSE(sender->Succeeded());
      EXPECT_FALSE(receiver->Succeeded());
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
  std::unique_ptr<Transfer> receiver;
};

// Plays the sender's part and returns what the receiver said to the header, together with the
// receiver itself. The caller decides whether the outcome was right.
HandPlayed SendHeader(const std::filesystem::path& dir, const std::string& fields) {
  HandPlayed played{{}, MakeReceiver(Protocol::kYmodem, dir, "SCRIPT.ZIP")};
  Transfer& r = *played.receiver;
  r.Start(0s);
  // Takes the opening ask away, so that `answer` holds nothing but the reply to the header.
  r.TakeOutput();
  r.Feed(YmodemHeader(fields), 1s);
  played.answer = r.TakeOutput();
  // A refused header has already ended the receiver. Otherwise two EOT bytes end the empty file,
  // and a block 0 with an empty name ends the batch.
  if (!r.Finished()) {
    r.Feed("\x04", 2s);
    r.Feed("\x04", 2s);
    r.Feed(YmodemHeader(std::string(1, '\0')), 3s);
  }
  return played;
}

TEST(Transfers, YmodemRefusesUnsafeNamesAndHugeSizes) {
  struct Refusal {
    std::string fields;
    std::string why;
  };
  using namespace std::string_literals;
  // The fields are the name, a NUL and then the size. The literals are split because "\0100" would
  // be read as the octal escape \010 and a "0", and the s suffix keeps the text after the NUL.
  // Both kinds of slash part a path. 1073741825 is one byte over 1 GiB, and the number of 23
  // digits does not fit in 64 bits, so it must be refused and not wrap round to a small size.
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
    // An empty name is the regular end of a batch, not a refusal, so no cancel is expected for
    // that row.
    if (r.why.starts_with("refused")) {
      EXPECT_EQ(played.answer, kCancel + std::string(8, '\b'));
    }
    EXPECT_TRUE(Names(dir.path()).empty());
    // "../.bashrc" would land one level up, so the parent directory is looked at too.
    EXPECT_TRUE(Names(dir.path().parent_path()).count(".bashrc") == 0);
  }
}

// 1073741824 is exactly 1 GiB, the largest size still taken, so its header is accepted like the
// others.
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
    // ACK takes the header and C asks for the data. The literal is split because C is a hex digit:
    // "\x06C" would be the one byte 0x6C.
    EXPECT_EQ(played.answer,
              "\x06"
              "C");
    // SendHeader sends no data, so this file falls short of its announced size and must fail. The
    // other rows announce 0 bytes and are complete.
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

TEST(Transfers, AnExistingFileIsKeptAndTheNewOneTakesTheNextFreeName) {
  // The number goes in front of the last dot, so A.TAR.GZ becomes A.TAR-1.GZ; a name without a dot
  // gets it at the end.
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
    auto receiver = MakeReceiver(Protocol::kXmodem, dir.path(), name);
    Play(*sender, *receiver);
    ASSERT_TRUE(receiver->Succeeded()) << receiver->Why();
    EXPECT_EQ(receiver->SavedAs(), saved);
    for (const std::string& file : existing) EXPECT_EQ(ReadFile(dir.path() / file), "old " + file);
    // The comparison allows for no padding, so it counts on BoardFile filling whole blocks of 128
    // bytes for Xmodem.
    EXPECT_TRUE(ReadFile(dir.path() / saved) == content);
    EXPECT_EQ(Names(dir.path()).size(), existing.size() + 1);
  }
}

TEST(Transfers, ADirectoryAtTheNameIsPassedOverToo) {
  lw::test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "GAME.ZIP");
  auto sender = MakeSender(Protocol::kYmodem, "GAME.ZIP", "x");
  // The receiver gets no name of its own, as Ymodem takes it from the header. The size there also
  // cuts the block of 128 bytes back to the single "x".
  auto receiver = MakeReceiver(Protocol::kYmodem, dir.path(), "");
  Play(*sender, *receiver);
  ASSERT_TRUE(receiver->Succeeded()) << receiver->Why();
  EXPECT_EQ(receiver->SavedAs(), "GAME-1.ZIP");
  EXPECT_EQ(ReadFile(dir.path() / "GAME-1.ZIP"), "x");
}

TEST(DownloadFile, IsMode0644LessTheUmask) {
  lw::test::TempDir dir;
  // The umask belongs to the whole process, so it is put back before the first ASSERT can leave
  // the test. 0644 without the bits of 027 is 0640.
  mode_t old = umask(027);
  DownloadFile file(dir.path(), "A.TXT");
  file.Write("text");
  bool committed = file.Commit();
  umask(old);
  ASSERT_TRUE(committed) << file.Why();
  struct stat st {};
  ASSERT_EQ(stat((dir.path() / "A.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(DownloadFile, RefusesBytesPastItsLimitAndLeavesNothing) {
  lw::test::TempDir dir;
  DownloadFile file(dir.path(), "BIG", 1000);
  EXPECT_TRUE(file.Write(std::string(600, 'a')));
  // 600 + 401 is 1001, one byte too many. The refusal must stick: Commit fails afterwards,
  // although the first 600 bytes were accepted.
  EXPECT_FALSE(file.Write(std::string(401, 'a')));
  EXPECT_EQ(file.Why(), "the file is larger than 1000 bytes");
  EXPECT_FALSE(file.Commit());
  EXPECT_TRUE(Names(dir.path()).empty());
}

TEST(DownloadFile, SaysWhyWhenTheDirectoryIsMissing) {
  lw::test::TempDir dir;
  auto receiver = MakeReceiver(Protocol::kXmodem, dir.path() / "none", "A");
  // The missing directory has to show at Start, before a sender is asked for anything.
  receiver->Start(0s);
  EXPECT_TRUE(receiver->Finished());
  EXPECT_EQ(receiver->Why(), "cannot open the downloads directory " +
                                 (dir.path() / "none").string() + ": No such file or directory");
}

TEST(Transfers, BytesAfterTheEndAreTheBoardsAgain) {
  lw::test::TempDir dir;
  auto sender = MakeSender(Protocol::kXmodem, "A", "x");
  auto receiver = MakeReceiver(Protocol::kXmodem, dir.path(), "A");
  const std::string after = "\r\nPress (Enter) to continue?";
  // The single "x" fills one block, so the transfer is over after a few pieces. The board's text
  // arrives in the same Feed as the end of the transfer, and the receiver must stop at the right
  // byte and hand back the rest.
  test::Played played =
      Play(*sender, *receiver, OnPiece(2, [&](std::string s) { return s + after; }));
  ASSERT_TRUE(receiver->Succeeded()) << receiver->Why();
  EXPECT_EQ(played.foreign, after);
}

TEST(Ascii, EndsAtCtrlZOrAfterTenSecondsOfSilence) {
  lw::test::TempDir dir;
  auto atCtrlZ = MakeReceiver(Protocol::kAscii, dir.path(), "A.TXT");
  atCtrlZ->Start(0s);
  atCtrlZ->Feed("line one\r\n", 1s);
  // Ctrl-Z ends the file and is not saved; what follows it in the same Feed goes back as foreign.
  atCtrlZ->Feed("line two\x1a\r\ncontinue?", 2s);
  ASSERT_TRUE(atCtrlZ->Succeeded()) << atCtrlZ->Why();
  EXPECT_EQ(ReadFile(dir.path() / "A.TXT"), "line one\r\nline two");
  EXPECT_EQ(atCtrlZ->TakeForeign(), "\r\ncontinue?");

  auto silent = MakeReceiver(Protocol::kAscii, dir.path(), "B.TXT");
  silent->Start(0s);
  // The silence is counted from the last bytes, not from Start: text at 4 s moves the end to 14 s,
  // so a tick at 13 s must change nothing.
  silent->Feed("text", 4s);
  silent->Tick(13s);
  EXPECT_FALSE(silent->Finished());
  EXPECT_EQ(silent->Deadline(), 14s);
  silent->Tick(14s);
  ASSERT_TRUE(silent->Succeeded()) << silent->Why();
  EXPECT_EQ(ReadFile(dir.path() / "B.TXT"), "text");

  auto nothing = MakeReceiver(Protocol::kAscii, dir.path(), "C.TXT");
  nothing->Start(0s);
  // Silence ends a file that has begun, but with no bytes at all it is a failure and not an empty
  // file.
  nothing->Tick(10s);
  EXPECT_EQ(nothing->Why(), "nothing came in 10 seconds");

  auto cancelled = MakeReceiver(Protocol::kAscii, dir.path(), "D.TXT");
  cancelled->Start(0s);
  cancelled->Feed("part", 1s);
  cancelled->Cancel("hung up");
  EXPECT_EQ(cancelled->Why(), "hung up");
  // Neither the transfer that got nothing nor the cancelled one, which already had "part", may
  // leave a file.
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"A.TXT", "B.TXT"}));
}

TEST(Transfers, ScriptNamesAreMadeSafeToo) {
  lw::test::TempDir dir;
  // A name from the script that climbs is cut down to its last element, where the same path in a
  // sender's header is refused. A bare ".." has no name to keep and is refused at Start.
  auto receiver = MakeReceiver(Protocol::kXmodem, dir.path(), "..\\..\\GAME.ZIP");
  auto sender = MakeSender(Protocol::kXmodem, "GAME.ZIP", "x");
  Play(*sender, *receiver);
  EXPECT_EQ(receiver->SavedAs(), "GAME.ZIP");
  auto refused = MakeReceiver(Protocol::kAscii, dir.path(), "..");
  refused->Start(0s);
  EXPECT_EQ(refused->Why(), "refused: the file name \"..\" names a directory");
}

}  // namespace
}  // namespace lw::call

namespace lw::call {
namespace {

TEST(Transfers, ABlockOutOfOrderCancels) {
  lw::test::TempDir dir;
  auto r = MakeReceiver(Protocol::kXmodem, dir.path(), "A");
  r->Start(0s);
  r->Feed(xmodem::MakeBlock(1, "one", false, true, '\x1a'), 1s);
  // Nothing was taken after Start, so the opening ask is still there in front of the ACK for block
  // 1.
  EXPECT_EQ(r->TakeOutput(), "C\x06");
  // After block 1 the receiver can take block 2, or block 1 again as a repeat. Block 3 means that
  // data is lost for good, so it cancels instead of asking again.
  r->Feed(xmodem::MakeBlock(3, "three", false, true, '\x1a'), 2s);
  EXPECT_EQ(r->Why(), "the sender's blocks came out of order");
  EXPECT_EQ(r->TakeOutput(), kCancel + std::string(8, '\b'));
  EXPECT_TRUE(Names(dir.path()).empty());
}

// The file is complete once its end has been sent. Silence or a cancel in place of the closing
// header must not undo that.
TEST(Transfers, YmodemBatchWhoseEmptyHeaderNeverComesKeepsItsFile) {
  using namespace std::string_literals;
  for (bool senderCancels : {false, true}) {
    lw::test::TempDir dir;
    HandPlayed played = [&] {
      HandPlayed p{{}, MakeReceiver(Protocol::kYmodem, dir.path(), "")};
      p.receiver->Start(0s);
      p.receiver->Feed(YmodemHeader("A.TXT\0"s
                                    "2"),
                       1s);
      p.receiver->Feed(xmodem::MakeBlock(1, "hi", false, true, '\x1a'), 1s);
      // Both EOT bytes come in one Feed, so the receiver has to get through them without a pause
      // between.
      p.receiver->Feed("\x04\x04", 2s);
      return p;
    }();
    Transfer& r = *played.receiver;
    if (senderCancels) r.Feed("\x18\x18", 3s);
    // Without a cancel the receiver runs through its timeouts until it stops waiting for the next
    // header; with one it may be finished already. The limit keeps a receiver that never ends from
    // hanging the test.
    for (int ticks = 0; !r.Finished() && ticks < 20; ++ticks) r.Tick(r.Deadline());
    ASSERT_TRUE(r.Succeeded()) << r.Why();
    EXPECT_EQ(r.SavedAs(), "A.TXT");
    EXPECT_EQ(ReadFile(dir.path() / "A.TXT"), "hi");
  }
}

}  // namespace
}  // namespace lw::call
