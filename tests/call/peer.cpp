/*
 * Runs an outside program as the far end of a transfer and carries bytes between it and a Transfer
 * in this process. Peer forks the program with a socket as its standard input and output and a
 * file for its errors. Pump then loops over the other end of that socket, feeding the transfer,
 * sending its output and ticking its deadlines; a BlockRelay may damage the blocks on the way.
 * Wait collects the exit status afterwards.
 */
#include "call/peer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace lw::call::test {

using Clock = std::chrono::steady_clock;

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty entry in PATH means the current directory.
    std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

Peer::Peer(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    throw std::runtime_error("socketpair failed");
  Run(argv, dir, pair[1]);
  // Our copy of the child's end must go, or a read on fd_ would never see the end of the stream
  // when the program exits.
  close(pair[1]);
  fd_ = pair[0];
}

// The socket stays the caller's: it is neither closed here nor kept in fd_.
Peer::Peer(const std::vector<std::string>& argv, const std::filesystem::path& dir, int socket) {
  Run(argv, dir, socket);
}

void Peer::Run(const std::vector<std::string>& argv, const std::filesystem::path& dir, int socket) {
  // Beside the working directory, not in it, so that the error file does not show up among the
  // transferred files.
  errors_ = dir.parent_path() / (std::filesystem::path(argv[0]).filename().string() + ".err");
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // Opened before chdir, so that a relative path still means the same place.
    int err = open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (chdir(dir.c_str()) != 0) _exit(126);
    // The copies made by dup2 survive execv, while the socketpair's own descriptors close there.
    // Failures leave by _exit, which skips the parent's exit handlers and buffered output.
    dup2(socket, 0);
    dup2(socket, 1);
    if (err >= 0) dup2(err, 2);
    execv(args[0], args.data());
    _exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

Peer::~Peer() {
  if (fd_ >= 0) close(fd_);
  // A limit of zero kills a program that is still running and reaps it.
  if (pid_ > 0) Wait(std::chrono::seconds(0));
}

// Gives the exit status, or -1 when the program was killed, ended by a signal or was already
// waited for.
int Peer::Wait(std::chrono::seconds limit) {
  if (pid_ <= 0) return -1;
  Clock::time_point end = Clock::now() + limit;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() >= end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Peer::Errors() const {
  std::ifstream in(errors_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string BlockRelay::Pass(std::string_view bytes) {
  // The noise goes out once, ahead of everything, on the first call, even if that call brings no
  // bytes.
  std::string out = std::exchange(noise_, {});
  buffer_ += bytes;
  std::size_t at = 0;
  while (at < buffer_.size()) {
    char head = buffer_[at];
    if (head != 0x01 && head != 0x02) {
      out += head;
      ++at;
      continue;
    }
    // A block with a CRC: header, number, its complement, data, two bytes.
    std::size_t whole = 3 + (head == 0x02 ? 1024 : 128) + 2;
    // An incomplete block of 133 or 1029 bytes stays in the buffer until a later call brings the
    // rest.
    if (buffer_.size() - at < whole) break;
    std::string block = buffer_.substr(at, whole);
    at += whole;
    // Counts from 1 and includes repeats, so the block sent again gets a new number and passes.
    ++blocks_;
    if (blocks_ == drop_) {
      ++dropped_;
      continue;
    }
    if (blocks_ == corrupt_) {
      ++corrupted_;
      // Byte 40 lies in the data, behind the three header bytes, so only the CRC can reveal the
      // damage.
      block = Flipped(std::move(block), 40);
    }
    out += block;
  }
  buffer_.erase(0, at);
  return out;
}

std::string Flipped(std::string bytes, std::size_t at) {
  bytes.at(at) = static_cast<char>(~bytes.at(at));
  return bytes;
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

Pumped Pump(Transfer& transfer, int fd, std::chrono::seconds limit, BlockRelay* fromPeer,
            BlockRelay* toPeer) {
  Clock::time_point start = Clock::now();
  auto now = [&] { return std::chrono::duration_cast<Micros>(Clock::now() - start); };
  std::string buffer(64 * 1024, '\0');
  transfer.Start(now());
  while (now() < limit) {
    // Output is sent before the check for the end, so that the transfer's last answer still
    // reaches the peer.
    std::string out = transfer.TakeOutput();
    if (toPeer) out = toPeer->Pass(out);
    if (!out.empty() && !WriteAll(fd, out)) transfer.Cancel("the peer went away");
    if (transfer.Finished()) break;
    Micros wait = std::clamp(transfer.Deadline() - now(), Micros{0}, Micros{limit});
    pollfd p{fd, POLLIN, 0};
    // Rounded up to whole milliseconds: 1 microsecond gives 1 ms. Rounding down would give 0 and
    // spin until the deadline.
    int ready = poll(&p, 1, static_cast<int>((wait.count() + 999) / 1000));
    if (ready > 0) {
      ssize_t n = read(fd, buffer.data(), buffer.size());
      if (n <= 0) {
        transfer.Cancel("the peer went away");
        continue;
      }
      std::string_view in(buffer.data(), static_cast<std::size_t>(n));
      if (fromPeer) {
        std::string passed = fromPeer->Pass(in);
        transfer.Feed(passed, now());
      } else {
        transfer.Feed(in, now());
      }
    }
    if (now() >= transfer.Deadline()) transfer.Tick(now());
  }
  Pumped pumped;
  pumped.finished = transfer.Finished();
  pumped.took = Clock::now() - start;
  return pumped;
}

}  // namespace lw::call::test
