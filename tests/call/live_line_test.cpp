// The caller's line against a board of the tests' own that speaks raw bytes
// on a loopback socket, as a BBS does: its options, 0xFF in its text, CR NUL.
#include "call/live_line.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>
#include <vector>

#include "call/connection.h"
#include "support/loopback.h"

namespace lw::call {
namespace {

using namespace std::chrono_literals;

// Takes ints because 255 in a list of char would be a narrowing error. Zero bytes are kept, since
// they are appended one at a time and not read as a C string.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text += static_cast<char>(b);
  return text;
}

// The telnet command bytes. Options stand in the test as plain numbers: 1 echo, 3 suppress
// go-ahead, 24 terminal type, 31 window size, 39 new environment, 86 compression.
constexpr int IAC = 255, DO = 253, DONT = 254, WILL = 251, WONT = 252, SB = 250, SE = 240;

// A listening socket on a free loopback port and the one call it takes.
class RawBoard {
 public:
  RawBoard() { listener_ = test::ListenOnLoopback(port_); }
  // fd_ is -1 both before a call is taken and after Hang, so the socket is closed here only while
  // it is still open.
  ~RawBoard() {
    if (fd_ >= 0) close(fd_);
    close(listener_);
  }
  int Port() const { return port_; }
  // Blocks until a caller connects, so it has to run on a thread other than the one that dials.
  void Accept() { fd_ = accept(listener_, nullptr, nullptr); }
  void Put(const std::string& bytes) {
    // A failed ASSERT leaves only Put; the thread that called it carries on with its next step.
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  // Reads until `wanted` has come (true) or two seconds have passed.
  bool Expect(const std::string& wanted) {
    // One deadline for the whole wait, however many reads it takes. The 50 ms poll below brings
    // the loop back often enough to notice it.
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (got_.find(wanted) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= until) return false;
      pollfd one{fd_, POLLIN, 0};
      if (poll(&one, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      // Zero means the caller has closed the connection: nothing more can come, so the wait ends
      // before its deadline.
      if (n <= 0) return false;
      got_.append(buffer, static_cast<size_t>(n));
    }
    // Drops the match and all that came before it, and keeps the rest for the next call: after
    // "abXYcd" and a wait for "XY", "cd" is left. Successive calls must therefore name things in
    // the order they arrive, because an answer that is skipped over is lost.
    got_.erase(0, got_.find(wanted) + wanted.size());
    return true;
  }
  void Hang() {
    // Back to -1 so that the destructor does not close the same number twice; another socket may
    // have it by then.
    close(fd_);
    fd_ = -1;
  }

 private:
  int listener_ = -1;
  int fd_ = -1;
  int port_ = 0;
  std::string got_;
};

// All the text that comes until `wanted` is in it.
std::string ReceiveUntil(LiveLine& line, const std::string& wanted) {
  std::string text;
  while (text.find(wanted) == std::string::npos) {
    // Each piece gets three seconds of its own, counted on the line's clock. When nothing comes,
    // the text so far is returned, so the caller's comparison shows how far it got.
    std::optional<run::Arrival> arrival = line.Receive(line.Now() + Micros(3s));
    if (!arrival) break;
    text += arrival->text;
  }
  return text;
}

// Two threads take turns, each waiting for the other's bytes before its next step. The board's
// thread gathers its complaints in `why` and hands them over through the promise, so that they are
// checked on the test's own thread.
TEST(LiveLine, NegotiatesAsABbsTerminalAndCarriesEveryByte) {
  RawBoard board;
  SignalWatch signals({});
  std::promise<std::string> failed;
  std::thread bbs([&] {
    std::string why;
    board.Accept();
    board.Put(
        Bytes({IAC, WILL, 1, IAC, WILL, 3, IAC, DO, 24, IAC, DO, 31, IAC, DO, 39, IAC, WILL, 86}) +
        "Welcome\r\0" + Bytes({IAC, IAC}) + " Name? ");
    // In the order of the requests above, as Expect demands. The window size is two 16-bit
    // numbers, high byte first: 0, 80 is 80 columns and 0, 24 is 24 rows.
    const std::pair<const char*, std::string> answers[] = {
        {"DO ECHO", Bytes({IAC, DO, 1})},
        {"DO SGA", Bytes({IAC, DO, 3})},
        {"WILL TTYPE", Bytes({IAC, WILL, 24})},
        {"NAWS 80 x 24", Bytes({IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 24, IAC, SE})},
        {"WONT NEW-ENVIRON", Bytes({IAC, WONT, 39})},
        {"DONT COMPRESS2", Bytes({IAC, DONT, 86})},
    };
    for (const auto& [what, bytes] : answers) {
      if (!board.Expect(bytes)) why += std::string(" no ") + what + ";";
    }
    // In a terminal type subnegotiation 1 asks for the name and 0 introduces it.
    board.Put(Bytes({IAC, SB, 24, 1, IAC, SE}));
    if (!board.Expect(Bytes({IAC, SB, 24, 0}) + "ANSI" + Bytes({IAC, SE}))) why += " no ANSI;";
    // The length is given because a plain C string would end before the NUL: five characters of
    // "JOHN ", CR and NUL make 7.
    if (!board.Expect(std::string("JOHN \r\0", 7))) why += " no CR NUL before binary;";
    // Asks for binary in both directions, with text right behind it in the same write. A 0xFF in
    // the data is still doubled in binary.
    board.Put(Bytes({IAC, DO, 0, IAC, WILL, 0}) + "Binary\xff\xff\r\n");
    if (!board.Expect(Bytes({IAC, WILL, 0})) || !board.Expect(Bytes({IAC, DO, 0}))) {
      why += " no binary;";
    }
    if (!board.Expect(std::string("Y\r\xff\xff", 4))) why += " no CR and doubled 0xFF in binary;";
    board.Hang();
    failed.set_value(why);
  });

  LiveLine line(Address{"127.0.0.1", board.Port()}, ".", signals, nullptr);
  line.Connect();
  EXPECT_TRUE(line.Carrier());
  EXPECT_EQ(ReceiveUntil(line, "Name? "), "Welcome\r\xff Name? ");
  line.Send("JOHN \r");
  // The text follows the binary requests in the stream, so once it has been read the line has
  // already dealt with them. Only then may the CR below be expected to go out without its NUL.
  EXPECT_EQ(ReceiveUntil(line, "\r\n"), "Binary\xff\r\n");
  line.Send("Y\r\xff");
  // The thread hangs up before it ends, so after the join the board's side is known to be closed
  // and the next Receive meets the end of the connection.
  bbs.join();
  EXPECT_EQ(failed.get_future().get(), "");

  std::optional<run::Arrival> closed = line.Receive(line.Now() + Micros(2s));
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->shown, "(the board closed the connection)");
  EXPECT_FALSE(line.Carrier());
  EXPECT_TRUE(line.facts().boardHungUp);
  EXPECT_EQ(line.Asking(), "the board had closed the connection");
  // On a dead line nothing can come: a wait ends at once.
  const Micros before = line.Now();
  EXPECT_FALSE(line.Receive(line.Now() + Micros(5s)));
  EXPECT_LT(line.Now() - before, Micros(100ms));
}

TEST(LiveLine, SaysWhyNoCallCouldBeMade) {
  SignalWatch signals({});
  int port;
  {
    RawBoard gone;  // a port that was free a moment ago and has no listener now
    port = gone.Port();
  }
  // One refusal by a live host and one failed lookup. Names under .invalid are reserved and never
  // resolve, so the second needs no particular network.
  const std::vector<std::pair<Address, std::string>> cases = {
      {{"127.0.0.1", port}, "the connection to 127.0.0.1:" + std::to_string(port) + " was refused"},
      {{"no-such-host.invalid", 23}, "the name no-such-host.invalid was not found"},
  };
  for (const auto& [address, why] : cases) {
    LiveLine line(address, ".", signals, nullptr);
    try {
      line.Dial("12");
      // Reached only when Dial returns instead of throwing.
      ADD_FAILURE() << "connected to " << address.Shown();
    } catch (const NoConnection& failure) {
      EXPECT_EQ(failure.what(), why);
    }
    EXPECT_FALSE(line.Carrier());
  }
}

// A board whose queue of calls is full drops every further SYN, as a host
// that does not answer does: the dial gives up at its time-out and says so.
TEST(LiveLine, ADialThatNobodyAnswersEndsAtItsTimeOut) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  // The queue is as short as the system allows and nobody calls accept, so the calls made below
  // stay in it and fill it.
  ASSERT_EQ(listen(listener, 0), 0);
  socklen_t size = sizeof at;
  // The socket was bound to port 0, which lets the system choose; this reads the choice back into
  // `at`, which the connects below use as their target.
  getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size);
  const int port = ntohs(at.sin_port);
  std::vector<int> waiting;
  for (int i = 0; i < 4; ++i) {
    waiting.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // On a non-blocking socket connect returns at once, so calls that find no room do not hold up
    // the test. The short sleep lets each take its place before the next.
    connect(waiting.back(), reinterpret_cast<sockaddr*>(&at), sizeof at);
    std::this_thread::sleep_for(20ms);
  }

  const auto start = Clock::now();
  Connection::Dialled dialled = Connection::Dial({"127.0.0.1", port}, 1000ms, -1);
  const auto took = Clock::now() - start;
  EXPECT_EQ(dialled.connection, nullptr);
  EXPECT_EQ(dialled.why,
            "the connection to 127.0.0.1:" + std::to_string(port) + " timed out after 1 s");
  // A little under the full second, to allow for timer rounding; the upper bound only shows that
  // the dial did not wait for the system's own, much longer limit.
  EXPECT_GE(took, 950ms);
  EXPECT_LT(took, 3s);
  for (int fd : waiting) close(fd);
  close(listener);
}

TEST(LiveLine, ShowsAPromptAsAPieceOfItsOwnAndSaysWhatTheBoardShows) {
  RawBoard board;
  SignalWatch signals({});
  std::thread bbs([&] {
    board.Accept();
    board.Put("\r\nScanning for new bulletins...\r\nScan Message Base (Enter)=yes? ");
    board.Expect("never");  // holds the line open until the test is done
  });
  LiveLine line(Address{"127.0.0.1", board.Port()}, ".", signals, nullptr);
  line.Connect();
  // The board writes everything at once, yet two arrivals are expected: the text up to the last
  // line end, then the rest, which has no line end and so counts as a prompt.
  std::optional<run::Arrival> lines = line.Receive(line.Now() + Micros(2s));
  std::optional<run::Arrival> prompt = line.Receive(line.Now() + Micros(2s));
  ASSERT_TRUE(lines && prompt);
  EXPECT_EQ(lines->text, "\r\nScanning for new bulletins...\r\n");
  EXPECT_EQ(prompt->text, "Scan Message Base (Enter)=yes? ");
  // The prompt is quoted without its trailing blank.
  EXPECT_EQ(line.Asking(), "the board was showing \"Scan Message Base (Enter)=yes?\"");
  line.HangUp();
  EXPECT_TRUE(line.facts().callerHungUp);
  bbs.join();
}

}  // namespace
}  // namespace lw::call
