/*
 * Starts a program on a pseudo-terminal, types to it and records what it writes. The reading
 * methods all go through ReadOnce, which counts and time-stamps the bytes, passes them to the
 * escape-sequence filter and notes when the terminal closes. Waiting for text searches that
 * filtered output. Callers should read to the end before Finish, which waits without a time-out: a
 * program blocked on a full terminal would never exit.
 */
#include "pty_session.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace lw::bench {

// The state outlives the call, so a sequence cut between two reads is still dropped: "ab", ESC,
// "[3" and then "1mc" leave "abc".
void PlainText::Feed(std::string_view bytes) {
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::kGround:
        if (byte == 0x1B) {
          state_ = State::kEscape;
        } else if (byte >= 0x20 && byte < 0x7F) {
          // Line ends never get here, so text from neighbouring rows runs together.
          text_ += c;
        }
        break;
      case State::kEscape:
        if (byte == '[') {
          state_ = State::kCsi;
        } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
          // These open a string whose body is hidden until BEL or ESC with a backslash.
          state_ = State::kString;
        } else if (byte >= 0x20 && byte <= 0x2F) {
          // In ESC ( B the bracket leads here, and the B then ends the sequence unseen.
          state_ = State::kIntermediate;
        } else {
          state_ = State::kGround;
        }
        break;
      case State::kIntermediate:
        if (byte < 0x20 || byte > 0x2F) state_ = State::kGround;
        break;
      case State::kCsi:
        if (byte >= 0x40 && byte <= 0x7E) state_ = State::kGround;
        break;
      case State::kString:
        if (byte == 0x07) state_ = State::kGround;
        if (byte == 0x1B) state_ = State::kStringEscape;
        break;
      case State::kStringEscape:
        state_ = byte == '\\' ? State::kGround : State::kString;
        break;
    }
  }
}

PtySession::PtySession(const std::vector<std::string>& argv, const std::string& directory, int rows,
                       int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  child_ = forkpty(&master_, nullptr, nullptr, &size);
  if (child_ < 0) throw std::system_error(errno, std::generic_category(), "forkpty");
  if (child_ == 0) {
    // execv searches no PATH, and a relative program path is resolved after this chdir. The child
    // leaves by _exit so that it does not run the parent's exit handlers or flush its copied
    // buffers.
    if (chdir(directory.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execv(args[0], args.data());
    _exit(127);
  }
}

PtySession::~PtySession() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtySession::Send(std::string_view keys) {
  while (!keys.empty()) {
    ssize_t n = write(master_, keys.data(), keys.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "write to the terminal");
    }
    keys.remove_prefix(static_cast<size_t>(n));
  }
}

void PtySession::Signal(int signal) {
  // The guard matters: kill with -1 would signal every process the user may reach.
  if (child_ > 0) kill(child_, signal);
}

size_t PtySession::ReadOnce(milliseconds timeout) {
  if (ended_) return 0;
  pollfd fd{master_, POLLIN, 0};
  // A negative time-out would make poll wait for ever, hence the floor of 0.
  int ready = poll(&fd, 1, static_cast<int>(std::max<milliseconds::rep>(timeout.count(), 0)));
  if (ready <= 0) return 0;
  char buffer[65536];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) {
    // EIO: the program has closed its side of the terminal.
    if (n == 0 || errno != EINTR) ended_ = true;
    return 0;
  }
  auto bytes = static_cast<size_t>(n);
  total_ += bytes;
  chunks_.push_back({Clock::now(), bytes});
  plain_.Feed(std::string_view(buffer, bytes));
  return bytes;
}

size_t PtySession::ReadUntil(Clock::time_point deadline) {
  size_t got = 0;
  while (!ended_) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    got += ReadOnce(left);
  }
  return got;
}

// The quiet time starts again after each read: with 300 ms, bytes at 0, 200 and 450 ms end the
// call at about 750.
size_t PtySession::ReadUntilQuiet(milliseconds quiet, milliseconds limit) {
  auto end = Clock::now() + limit;
  size_t got = 0;
  while (!ended_ && Clock::now() < end) {
    size_t n = ReadOnce(quiet);
    if (n == 0) break;
    got += n;
  }
  return got;
}

bool PtySession::WaitForText(std::string_view text, size_t from, milliseconds limit) {
  auto end = Clock::now() + limit;
  // Searching before reading lets text that has already arrived succeed at once.
  while (plain_.text().find(text, std::min(from, plain_.text().size())) == std::string::npos) {
    if (ended_ || Clock::now() >= end) return false;
    ReadOnce(std::chrono::duration_cast<milliseconds>(end - Clock::now()));
  }
  return true;
}

bool PtySession::ReadToEnd(milliseconds limit) {
  auto end = Clock::now() + limit;
  while (!ended_ && Clock::now() < end) {
    ReadOnce(std::chrono::duration_cast<milliseconds>(end - Clock::now()));
  }
  return ended_;
}

int PtySession::Finish(rusage& usage) {
  int status = 0;
  pid_t child = child_;
  // Cleared before the wait so that the destructor and Signal cannot hit a reaped process id that
  // the system has given to another program.
  child_ = -1;
  if (wait4(child, &status, 0, &usage) != child) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program killed by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

ScratchDir::ScratchDir() {
  std::string pattern = "/tmp/logwright-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadWhole(const std::string& path) {
  // A stream that failed to open yields no characters, hence the empty result.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace lw::bench
