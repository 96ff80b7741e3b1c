// The practice board as a network service: what it does with more callers
// than it has lines or descriptors, what it logs, and that an idle board
// sleeps.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/served_board.h"

namespace lw::e2e {
namespace {

using namespace std::chrono_literals;

// A plain TCP connection to the board, -1 when refused or not made within
// a second (a board whose queue of callers is full lets them wait).
int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    pollfd one{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    if (errno != EINPROGRESS || poll(&one, 1, 1000) <= 0 ||
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

// Everything the board sends until it closes the line or `wait` passes.
std::string ReadUntilClosed(int fd, std::chrono::milliseconds wait, bool* closed = nullptr) {
  std::string got;
  const auto until = std::chrono::steady_clock::now() + wait;
  if (closed) *closed = false;
  while (std::chrono::steady_clock::now() < until) {
    pollfd one{fd, POLLIN, 0};
    if (poll(&one, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      if (closed) *closed = true;
      break;
    }
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

// A process's CPU time so far (user and system), from /proc.
std::chrono::milliseconds CpuTime(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  const long hz = sysconf(_SC_CLK_TCK);
  return std::chrono::milliseconds((utime + stime) * 1000 / hz);
}

// How often the process's main thread has gone to sleep and woken.
long Wakeups(pid_t pid) {
  long total = 0;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stol(line.substr(24));
  }
  return total;
}

// The process's own memory (not the files it maps), in kB.
long AnonymousKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
  }
  return -1;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PracticeBoardService, OutOfDescriptorsItRestsAndSaysSoOnce) {
  ServedBoard board(ServedBoard::Setting{{}, 16});
  std::vector<int> callers;
  for (int i = 0; i < 24; ++i) {
    const int fd = Connect(board.Port());
    if (fd >= 0) callers.push_back(fd);
  }
  std::this_thread::sleep_for(500ms);
  const auto before = CpuTime(board.Pid());
  std::this_thread::sleep_for(2s);
  const auto used = CpuTime(board.Pid()) - before;
  EXPECT_LT(used, 200ms) << "the board spins on accept while out of descriptors";
  const std::string log = board.Logged();
  EXPECT_EQ(Count(log, "out of file descriptors"), 1u) << log;
  for (int fd : callers) close(fd);
  EXPECT_EQ(board.Stop(), 0);
}

TEST(PracticeBoardService, TheCallerPastTheLastLineHearsThatAllAreBusy) {
  ServedBoard board;
  std::vector<int> callers;
  for (int i = 0; i < 64; ++i) {
    const int fd = Connect(board.Port());
    ASSERT_GE(fd, 0) << "caller " << i;
    callers.push_back(fd);
    // Each is answered before the next calls, so all 64 hold a line.
    ReadUntilClosed(fd, 30ms);
  }
  const int late = Connect(board.Port());
  ASSERT_GE(late, 0);
  bool closed = false;
  const std::string heard = ReadUntilClosed(late, 5s, &closed);
  EXPECT_NE(heard.find("all lines are busy"), std::string::npos) << heard;
  EXPECT_TRUE(closed);
  close(late);
  // A line comes free, and the next caller gets the board.
  close(callers.back());
  callers.pop_back();
  std::this_thread::sleep_for(300ms);
  const int next = Connect(board.Port());
  ASSERT_GE(next, 0);
  const std::string answered = ReadUntilClosed(next, 1s);
  EXPECT_EQ(answered.find("all lines are busy"), std::string::npos) << answered;
  EXPECT_FALSE(answered.empty());
  close(next);
  for (int fd : callers) close(fd);
  std::this_thread::sleep_for(300ms);
  const std::string log = board.Logged();
  EXPECT_EQ(Count(log, "refused: all lines are busy"), 1u) << log;
  EXPECT_EQ(board.Stop(), 0);
}

TEST(PracticeBoardService, EachCallerIsOneLineOfTheLogAndAnIdleBoardSleeps) {
  ServedBoard board;
  const int fd = Connect(board.Port());
  ASSERT_GE(fd, 0);
  sockaddr_in mine{};
  socklen_t size = sizeof mine;
  getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &size);
  ReadUntilClosed(fd, 300ms);
  close(fd);
  std::this_thread::sleep_for(300ms);
  const std::string log = board.Logged();
  const std::string caller = "call from 127.0.0.1:" + std::to_string(ntohs(mine.sin_port)) + " ended after 00:0";
  EXPECT_EQ(Count(log, caller), 1u) << log;
  EXPECT_NE(log.find(": the caller hung up\n"), std::string::npos) << log;
  EXPECT_EQ(Count(log, "\n"), 1u) << log;

  // With nobody calling, the board does not wake up at all.
  const long before = Wakeups(board.Pid());
  std::this_thread::sleep_for(3s);
  EXPECT_LE(Wakeups(board.Pid()) - before, 1) << "the idle board wakes up";
  EXPECT_EQ(board.Stop(), 0);
}

TEST(PracticeBoardService, AfterFloodsOfCallersItsMemoryIsBackWhereItStarted) {
  ServedBoard board;
  const long start = AnonymousKb(board.Pid());
  // Garbage of every byte but the line ends and telnet's IAC: one endless
  // line, echoed and rubbed out and taken apart by the board as it comes.
  std::string junk(512 * 1024, ' ');
  unsigned seed = 1;
  for (char& c : junk) {
    do {
      seed = seed * 1103515245 + 12345;
      c = static_cast<char>(seed >> 16);
    } while (c == '\r' || c == '\n' || c == '\xff');
  }
  for (int round = 0; round < 5; ++round) {
    std::vector<std::thread> callers;
    for (int i = 0; i < 100; ++i) {
      callers.emplace_back([&board, &junk] {
        const int fd = Connect(board.Port());
        if (fd < 0) return;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        (void)!write(fd, junk.data(), junk.size());
        close(fd);
      });
    }
    for (std::thread& caller : callers) caller.join();
  }
  // The calls end as the board finds their lines closed.
  std::this_thread::sleep_for(1500ms);
  const long after = AnonymousKb(board.Pid());
  EXPECT_LT(after - start, 1024) << start << " kB at the start, " << after << " kB after";
  EXPECT_EQ(board.Stop(), 0);
}

}  // namespace
}  // namespace lw::e2e
