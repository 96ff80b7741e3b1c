/*
 * Runs Xmodem and Ymodem transfers in both directions against lrzsz's sx, sb, rx and rb, and
 * compares the files that arrive byte for byte. Receive and Send do the work for a single file:
 * they make two directories, start the program in one of them as a Peer, and pump bytes between
 * its socket and our side of the transfer. For a bad line a BlockRelay sits in the direction the
 * blocks travel. Most tests only choose the program, its options and the block size; the batch of
 * two files has a body of its own. A test is skipped when its program is not installed.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "call/download.h"
#include "call/peer.h"
#include "call/transfer.h"
#include "call/transfer_rig.h"
#include "support/temp_dir.h"

// Our transfers against lrzsz, a peer that nobody here wrote.
namespace lw::call {
namespace {

using namespace std::chrono_literals;
using test::BlockRelay;
using test::Peer;

// Holds bytes that mean something to the protocols: 0x01 and 0x02 start blocks, C asks for CRCs,
// 0x15 refuses and 0x06 accepts. The literal is split before the C because C is a hex digit and
// would otherwise become part of \x02.
const std::string kNoise =
    "Sending File(s) - Start your download ...\r\n\x01\x02"
    "C\x15\x06\x1b[0m";

// The program at the far end and how our side is to match it. The options go right after -q on the
// command line; `blocks` is used by Send alone.
struct Side {
  const char* program;
  std::vector<std::string> options;
  Protocol protocol;
  Blocks blocks = Blocks::kDefault;
};

// A sending or receiving directory beside the place our side writes to.
struct Dirs {
  // Must stay the first member: the two paths below are built from it, and members are initialised
  // in the order they are declared. The program's error output also lands here, outside both
  // directories, so it does not upset the check of the names in `ours`.
  lw::test::TempDir root;
  std::filesystem::path peer = root.path() / "peer";
  std::filesystem::path ours = root.path() / "ours";
  Dirs() {
    std::filesystem::create_directory(peer);
    std::filesystem::create_directory(ours);
  }
};

std::string Need(const char* program) {
  std::string path = test::FindProgram(program);
  return path;
}

// The board's file, and for Ymodem some more bytes so that the last block
// is partly padding that the size must cut off.
std::string Content(Protocol protocol) {
  // Xmodem sends no file size, so padding in its last block would stay in the received file; its
  // content is used as it comes. Ymodem does send the size, and 777 extra bytes are not a whole
  // number of 128-byte blocks.
  std::string content = BoardFile("GAME.ZIP", protocol);
  if (protocol == Protocol::kYmodem) content += content.substr(1000, 777);
  return content;
}

void Receive(const Side& side, bool badLine) {
  std::string program = Need(side.program);
  // The skip returns from this function only. That ends the test as well, because each test that
  // calls it does nothing else.
  if (program.empty()) GTEST_SKIP() << "lrzsz is not installed (" << side.program << ")";
  Dirs dirs;
  std::string content = Content(side.protocol);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the program starts to read it.
  std::ofstream(dirs.peer / "GAME.ZIP", std::ios::binary) << content;
  std::vector<std::string> argv{program, "-q"};
  argv.insert(argv.end(), side.options.begin(), side.options.end());
  argv.push_back("GAME.ZIP");
  Peer peer(argv, dirs.peer);
  // Drops block 4 and corrupts block 7, counting repeats. The repeat of block 4 passes as number
  // 5, so if nothing else is sent again, number 7 is the sixth different block.
  BlockRelay relay(kNoise, 4, 7);
  auto receiver = MakeDownload(side.protocol, dirs.ours, "GAME.ZIP");
  test::Pumped pumped = test::Pump(*receiver, peer.fd(), 60s, badLine ? &relay : nullptr);
  // Waits for the program before any check, so that its exit status and error output are complete
  // when a failure message prints them.
  int status = peer.Wait(10s);
  ASSERT_TRUE(pumped.finished);
  ASSERT_TRUE(receiver->Succeeded()) << receiver->Why() << "\n" << peer.Errors();
  EXPECT_EQ(status, 0) << peer.Errors();
  EXPECT_EQ(receiver->SavedAs(), "GAME.ZIP");
  // A plain comparison, so that a mismatch does not print two whole binary files.
  EXPECT_TRUE(test::ReadFile(dirs.ours / "GAME.ZIP") == content);
  // The finished file must be alone: no partial or temporary file may stay beside it.
  EXPECT_EQ(test::Names(dirs.ours), std::set<std::string>{"GAME.ZIP"});
  if (badLine) {
    // Shows that the damage really happened. With a file too short to reach block 7 the transfer
    // would succeed without having recovered from anything.
    EXPECT_EQ(relay.Dropped(), 1);
    EXPECT_EQ(relay.Corrupted(), 1);
    // The noise must come back whole, though some of its bytes look like protocol.
    EXPECT_EQ(receiver->TakeForeign(), kNoise);
  }
}

void Send(const Side& side, bool badLine) {
  std::string program = Need(side.program);
  if (program.empty()) GTEST_SKIP() << "lrzsz is not installed (" << side.program << ")";
  Dirs dirs;
  std::string content = Content(side.protocol);
  std::vector<std::string> argv{program, "-q"};
  argv.insert(argv.end(), side.options.begin(), side.options.end());
  // Xmodem carries no file name, so rx has to be told one; rb takes it from the Ymodem header.
  if (side.protocol == Protocol::kXmodem) argv.push_back("GAME.ZIP");
  Peer peer(argv, dirs.peer);
  BlockRelay relay(kNoise, 4, 7);
  auto sender = MakeSender(side.protocol, "GAME.ZIP", content, side.blocks);
  // The relay is the last argument here, since the blocks now go towards the program.
  test::Pumped pumped = test::Pump(*sender, peer.fd(), 60s, nullptr, badLine ? &relay : nullptr);
  int status = peer.Wait(10s);
  ASSERT_TRUE(pumped.finished);
  ASSERT_TRUE(sender->Succeeded()) << sender->Why() << "\n" << peer.Errors();
  EXPECT_EQ(status, 0) << peer.Errors();
  EXPECT_TRUE(test::ReadFile(dirs.peer / "GAME.ZIP") == content);
  if (badLine) {
    EXPECT_EQ(relay.Dropped(), 1);
    EXPECT_EQ(relay.Corrupted(), 1);
  }
}

TEST(Lrzsz, OurXmodemReceiverTakesAFileFromSx) {
  Receive({"sx", {}, Protocol::kXmodem}, false);
}
TEST(Lrzsz, OurXmodemReceiverTakesAFileFromSx1K) {
  Receive({"sx", {"-k"}, Protocol::kXmodem}, false);
}
TEST(Lrzsz, OurYmodemReceiverTakesAFileFromSb) {
  Receive({"sb", {}, Protocol::kYmodem}, false);
}

TEST(Lrzsz, OurXmodemSenderDeliversToRxWithChecksums) {
  Send({"rx", {}, Protocol::kXmodem, Blocks::k128}, false);
}
TEST(Lrzsz, OurXmodemSenderDeliversToRxWithCrc) {
  Send({"rx", {"-c"}, Protocol::kXmodem, Blocks::k128}, false);
}
TEST(Lrzsz, OurXmodem1KSenderDeliversToRx) {
  Send({"rx", {"-c"}, Protocol::kXmodem, Blocks::k1024}, false);
}
TEST(Lrzsz, OurYmodemSenderDeliversToRb) {
  // With -u rb keeps a name that is all capitals; otherwise it would save it in lower case and
  // GAME.ZIP would not be found.
  Send({"rb", {"-u"}, Protocol::kYmodem}, false);
}

// A relay of our own between the two: noise before the first block, one
// block dropped, one byte of another corrupted; the file still arrives whole.
TEST(Lrzsz, ABadLineFromSxStillGivesTheWholeFile) {
  Receive({"sx", {"-k"}, Protocol::kXmodem}, true);
}
TEST(Lrzsz, ABadLineFromSbStillGivesTheWholeFile) {
  Receive({"sb", {}, Protocol::kYmodem}, true);
}
TEST(Lrzsz, ABadLineToRxStillGivesTheWholeFile) {
  Send({"rx", {"-c"}, Protocol::kXmodem, Blocks::k1024}, true);
}
TEST(Lrzsz, ABadLineToRbStillGivesTheWholeFile) {
  Send({"rb", {"-u"}, Protocol::kYmodem}, true);
}

}  // namespace
}  // namespace lw::call

namespace lw::call {
namespace {

using namespace std::chrono_literals;

// A batch of two from sb, the first name taken already: both are kept, each
// under the name it has on the disk.
TEST(Lrzsz, OurYmodemReceiverKeepsEachFileOfABatchFromSb) {
  std::string program = test::FindProgram("sb");
  if (program.empty()) GTEST_SKIP() << "lrzsz is not installed (sb)";
  Dirs dirs;
  const std::string first = BoardFile("A.ZIP", Protocol::kYmodem);
  // 5000 is no multiple of 128, so this file too ends inside a block and must be cut to its size.
  const std::string second = BoardFile("B.ZIP", Protocol::kYmodem).substr(0, 5000);
  std::ofstream(dirs.peer / "A.ZIP", std::ios::binary) << first;
  std::ofstream(dirs.peer / "B.ZIP", std::ios::binary) << second;
  std::ofstream(dirs.ours / "A.ZIP") << "old";
  test::Peer peer({program, "-q", "A.ZIP", "B.ZIP"}, dirs.peer);
  // The name given here appears nowhere in the results: the names in the sender's headers decide.
  auto download = MakeDownload(Protocol::kYmodem, dirs.ours, "GAME.ZIP");
  test::Pumped pumped = test::Pump(*download, peer.fd(), 60s);
  EXPECT_EQ(peer.Wait(10s), 0) << peer.Errors();
  ASSERT_TRUE(pumped.finished);
  ASSERT_TRUE(download->Succeeded()) << download->Why();
  ASSERT_EQ(download->Files().size(), 2u);
  // A.ZIP is taken, so the first file gets a number before its extension, while B.ZIP is free and
  // keeps its name. The old A.ZIP must stay untouched, as the last check shows.
  EXPECT_EQ(download->Files()[0].name, "A-1.ZIP");
  EXPECT_EQ(download->Files()[0].bytes, static_cast<long long>(first.size()));
  EXPECT_EQ(download->Files()[1].name, "B.ZIP");
  EXPECT_TRUE(test::ReadFile(dirs.ours / "A-1.ZIP") == first);
  EXPECT_TRUE(test::ReadFile(dirs.ours / "B.ZIP") == second);
  EXPECT_EQ(test::ReadFile(dirs.ours / "A.ZIP"), "old");
}

}  // namespace
}  // namespace lw::call
