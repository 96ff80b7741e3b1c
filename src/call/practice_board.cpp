#include "call/practice_board.h"

#include <fcntl.h>
#include <malloc.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <list>
#include <thread>

#include "call/board_keyboard.h"
#include "call/protocol_letter.h"
#include "call/signals.h"
#include "call/transfer.h"
#include "board/board.h"
#include "board/welcome_screen.h"

namespace lw::call {

namespace {

using run::Arrival;
using board::Board;

// When the board has nothing due, a call sleeps this long at most (and its
// connection wakes it the moment the caller types or hangs up).
constexpr auto kLongestSleep = std::chrono::duration_cast<Micros>(std::chrono::hours(1));
// Callers whose connection the system holds before the board accepts them.
constexpr int kListenBacklog = 16;
constexpr auto kAsciiStartPause = std::chrono::milliseconds(500);

class Call {
 public:
  Call(std::unique_ptr<Connection> connection, const board::Traits& traits)
      : connection_(std::move(connection)),
        board_(traits, Board::Call::kAlreadyUp),
        start_(Clock::now()) {
    board_.Unpaced();
    board_.UsesWelcomeScreen(board::WelcomeScreen());
  }

  // How the call ended, for the board's log.
  enum class End { kBoardHungUp, kCallerHungUp, kStopped };

  End Run() {
    std::string early;  // what the caller sent after the line that asked for a file
    for (;;) {
      Show();
      if (!board_.Carrier()) return End::kBoardHungUp;
      if (!connection_->Open()) return End::kCallerHungUp;
      if (std::optional<Board::SendRequest> request = board_.FileOffered()) {
        const bool whole = SendFile(*request, std::exchange(early, {}));
        if (!connection_->Open()) return End::kCallerHungUp;
        board_.Delivered(whole ? Board::FileEnd::kWhole : Board::FileEnd::kNothing);
        continue;
      }
      // Nothing is looked at before the board has something due or the
      // caller types: an idle call costs no wake-ups.
      const Micros due = board_.NextDue();
      const Clock::time_point until =
          due - Now() < kLongestSleep ? start_ + due : Clock::now() + kLongestSleep;
      const Connection::Woke woke = connection_->Wait(until);
      if (woke == Connection::Woke::kWake) return End::kStopped;
      if (woke == Connection::Woke::kClosed) return End::kCallerHungUp;
      if (woke == Connection::Woke::kData) early = Type(connection_->TakeData());
    }
  }

 private:
  Micros Now() const { return std::chrono::duration_cast<Micros>(Clock::now() - start_); }

  // Everything the board has to show by now goes out.
  void Show() {
    std::string out;
    while (std::optional<Arrival> arrival = board_.Receive(Now())) {
      switch (arrival->kind) {
        case Arrival::kText:
          out += arrival->text;
          break;
        case Arrival::kDisplay:
          // A sysop's display file, which the model only names.
          out += "\r\n" + arrival->shown + "\r\n";
          break;
        case Arrival::kEcho:  // echoed key by key as typed
        case Arrival::kNote:  // the model's own remarks, which no board shows
          break;
      }
    }
    if (!out.empty()) connection_->Send(out);
  }

  // The keys line by line; once a line has started a transfer, the keys
  // after it are the receiver's (its first 'C' often comes in the same
  // read) and are handed back for the sender.
  std::string Type(std::string_view keys) {
    size_t from = 0;
    while (from < keys.size()) {
      size_t end = keys.find_first_of("\r\n", from);
      end = end == std::string_view::npos ? keys.size() : end + 1;
      std::vector<std::string> lines;
      const std::string echo = keyboard_.Take(keys.substr(from, end - from), board_, lines);
      if (!echo.empty()) connection_->Send(echo);
      from = end;
      for (const std::string& line : lines) {
        board_.Receive(Now());
        board_.Send(line);
        Show();
      }
      if (board_.FileOffered()) {
        keyboard_.DropLineEnd();
        if (from < keys.size() && keys[from] == '\n') ++from;
        return std::string(keys.substr(from));
      }
    }
    return "";
  }

  bool SendFile(const Board::SendRequest& request, std::string early) {
    const Protocol protocol = ProtocolOfLetter(request.letter);
    std::unique_ptr<Transfer> sender =
        MakeSender(protocol, request.file, BoardFile(request.file, protocol));
    // ASCII has no receiver to wait for: the caller is given a moment to
    // start capturing after "Start your download", as a board gives it.
    if (protocol == Protocol::kAscii) {
      const Clock::time_point until = Clock::now() + kAsciiStartPause;
      while (Clock::now() < until && connection_->Open()) {
        if (connection_->Wait(until) == Connection::Woke::kWake) return false;
        connection_->TakeData();
      }
    }
    sender->Start(Now());
    if (!early.empty()) sender->Feed(early, Now());
    for (;;) {
      if (!sender->Finished() && sender->Deadline() <= Now()) sender->Tick(Now());
      if (std::string out = sender->TakeOutput(); !out.empty()) connection_->Send(out);
      if (sender->Finished() || !connection_->Open()) break;
      const Connection::Woke woke = connection_->Wait(start_ + sender->Deadline());
      if (woke == Connection::Woke::kWake) {
        sender->Cancel("the board was stopped");
      } else if (woke == Connection::Woke::kData) {
        sender->Feed(connection_->TakeData(), Now());
      }
    }
    if (std::string out = sender->TakeOutput(); !out.empty()) connection_->Send(out);
    return sender->Succeeded();
  }

  std::unique_ptr<Connection> connection_;
  Board board_;
  Clock::time_point start_;
  BoardKeyboard keyboard_;
};

int Listen(const Address& address, std::string& why) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (const int error = getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found)) {
    why = "the name " + address.host + " was not found: " + gai_strerror(error);
    return -1;
  }
  why = "nothing to listen on";
  int fd = -1;
  for (addrinfo* info = found; info != nullptr && fd < 0; info = info->ai_next) {
    fd = socket(info->ai_family, info->ai_socktype | SOCK_CLOEXEC, info->ai_protocol);
    if (fd < 0) continue;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, info->ai_addr, info->ai_addrlen) != 0 || listen(fd, kListenBacklog) != 0) {
      why = std::strerror(errno);
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

}  // namespace

namespace {

// The most callers served at once; the next one is told so and let go.
constexpr size_t kMostCallers = 64;
constexpr std::string_view kAllLinesBusy = "all lines are busy\r\n";
// Out of file descriptors, the board stops answering for this long: the
// callers already on the line end their calls meanwhile and free some.
constexpr auto kOutOfDescriptorsPause = std::chrono::seconds(1);

std::string CallEnd(Call::End end) {
  switch (end) {
    case Call::End::kBoardHungUp:
      return "the board hung up";
    case Call::End::kCallerHungUp:
      return "the caller hung up";
    case Call::End::kStopped:
      return "the board was stopped";
  }
  return "";
}

// "127.0.0.1:40122", "[::1]:40122"
std::string PeerOf(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return "an unknown address";
  char host[NI_MAXHOST] = "";
  char port[NI_MAXSERV] = "";
  if (getnameinfo(reinterpret_cast<sockaddr*>(&peer), size, host, sizeof host, port, sizeof port,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return "an unknown address";
  }
  return peer.ss_family == AF_INET6 ? "[" + std::string(host) + "]:" + port
                                    : std::string(host) + ":" + port;
}

// "2026-12-31 21:04:07", the local time.
std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string Duration(Clock::duration length) {
  const long seconds = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(length).count());
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld", seconds / 60, seconds % 60);
  return text;
}

// The board's log: one line a caller, from whichever call's thread, whole.
class Log {
 public:
  explicit Log(std::ostream& err) : err_(err) {}
  void Line(const std::string& text) {
    std::lock_guard<std::mutex> hold(mutex_);
    err_ << "logwright: " << Stamp() << ' ' << text << std::endl;
  }

 private:
  std::ostream& err_;
  std::mutex mutex_;
};

bool OutOfDescriptors(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

}  // namespace

void ServeCall(std::unique_ptr<Connection> connection, const board::Traits& traits) {
  Call(std::move(connection), traits).Run();
}

int ServeBoard(const ServeOptions& options, std::ostream& out, std::ostream& err) {
  const std::optional<Address> address = ParseListenAddress(options.address);
  if (!address) {
    err << "logwright: " << options.address << " is no [HOST:]PORT to serve on\n";
    return 2;
  }
  board::Traits traits;
  std::vector<std::string> fixed;
  for (const std::string& list : options.boards) {
    if (std::optional<std::string> error = board::ApplyTraits(list, traits, fixed)) {
      err << "logwright: " << *error << '\n';
      return 2;
    }
  }
  std::string why;
  const int listener = Listen(*address, why);
  if (listener < 0) {
    err << "logwright: cannot serve on " << address->Shown() << ": " << why << '\n';
    return 3;
  }
  // A call's thread says on this pipe that it has ended, so that it is
  // joined at once rather than looked for now and then.
  int ended[2];
  if (pipe2(ended, O_CLOEXEC | O_NONBLOCK) != 0) {
    err << "logwright: cannot serve on " << address->Shown() << ": " << std::strerror(errno) << '\n';
    close(listener);
    return 3;
  }
  // The callers' threads share one heap: the C library would otherwise give
  // each of many at once a heap of its own and keep them all after the
  // calls, which trimming cannot give back.
  mallopt(M_ARENA_MAX, 1);
  SignalWatch signals({SIGINT, SIGTERM});
  out << "serving a modelled board on " << address->Shown() << std::endl;
  Log log(err);

  struct Running {
    std::atomic<bool> done{false};
    std::thread thread;
    ~Running() { thread.join(); }
  };
  std::list<Running> calls;
  const auto reap = [&calls, &ended] {
    char drained[64];
    while (read(ended[0], drained, sizeof drained) > 0) {
    }
    const size_t before = calls.size();
    calls.remove_if([](const Running& call) { return call.done.load(); });
    // What the calls' threads took from the heap goes back to the system
    // once they are all gone, so a board that has had a flood of callers
    // does not keep its memory.
    if (calls.empty() && before > 0) malloc_trim(0);
  };
  std::optional<Clock::time_point> pausedUntil;
  bool saidOutOfDescriptors = false;
  while (signals.Caught() == 0) {
    if (pausedUntil && Clock::now() >= *pausedUntil) pausedUntil.reset();
    pollfd waits[3] = {{signals.Fd(), POLLIN, 0}, {ended[0], POLLIN, 0},
                       {pausedUntil ? -1 : listener, POLLIN, 0}};
    int timeout = -1;  // no wake-up while nobody calls
    if (pausedUntil) {
      timeout = static_cast<int>(
          std::chrono::ceil<std::chrono::milliseconds>(*pausedUntil - Clock::now()).count());
      timeout = std::max(timeout, 0);
    }
    if (poll(waits, 3, timeout) < 0 && errno != EINTR) break;
    if ((waits[1].revents & POLLIN) != 0) reap();
    if ((waits[2].revents & POLLIN) == 0) continue;
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (OutOfDescriptors(errno)) {
        if (!saidOutOfDescriptors) {
          log.Line(std::string("out of file descriptors (") + std::strerror(errno) +
                   "): new callers wait until calls end");
          saidOutOfDescriptors = true;
        }
        pausedUntil = Clock::now() + kOutOfDescriptorsPause;
      }
      continue;
    }
    saidOutOfDescriptors = false;
    const std::string peer = PeerOf(fd);
    reap();
    if (calls.size() >= kMostCallers) {
      (void)send(fd, kAllLinesBusy.data(), kAllLinesBusy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      close(fd);
      log.Line("call from " + peer + " refused: all lines are busy");
      continue;
    }
    Running& call = calls.emplace_back();
    call.thread = std::thread([&traits, &call, &log, fd, peer, wake = signals.Fd(), done = ended[1]] {
      const Clock::time_point start = Clock::now();
      const Call::End end =
          Call(std::make_unique<Connection>(fd, TelnetCodec::Side::kBoard, wake), traits).Run();
      log.Line("call from " + peer + " ended after " + Duration(Clock::now() - start) + ": " +
               CallEnd(end));
      call.done = true;
      const char one = 1;
      (void)!write(done, &one, 1);
    });
  }
  close(listener);
  calls.clear();  // each joined as it goes
  close(ended[0]);
  close(ended[1]);
  return 0;
}

}  // namespace lw::call
