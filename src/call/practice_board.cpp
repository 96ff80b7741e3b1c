#include "call/practice_board.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <list>
#include <thread>

#include "call/protocol_letter.h"
#include "call/signals.h"
#include "call/transfer.h"
#include "board/board.h"

namespace lw::call {

namespace {

using run::Arrival;
using board::Board;

// When the board has nothing due, it still looks up this often.
constexpr auto kLookEvery = std::chrono::seconds(1);
constexpr char kBackspace = 8, kDelete = 127;
constexpr auto kAsciiStartPause = std::chrono::milliseconds(500);

// The caller's keys as the board's keyboard takes them: echoed as they come
// (dots in the password), Backspace rubbing out, a line handed to the board
// at Enter. Telnet ends a line with CR LF or CR NUL; a lone LF is Enter too.
class Keyboard {
 public:
  // What to echo; `lines` gets each finished line, with its CR.
  std::string Take(std::string_view keys, bool secret, std::vector<std::string>& lines) {
    std::string echo;
    for (char c : keys) {
      const bool lf = c == '\n';
      if (lf && afterCr_) {
        afterCr_ = false;
        continue;
      }
      afterCr_ = c == '\r';
      if (c == '\r' || lf) {
        lines.push_back(partial_ + "\r");
        partial_.clear();
        echo += "\r\n";
      } else if (c == kBackspace || c == kDelete) {
        if (!partial_.empty()) {
          partial_.pop_back();
          echo += "\b \b";
        }
      } else if (static_cast<unsigned char>(c) >= 32) {
        partial_ += c;
        echo += secret ? '.' : c;
      }
    }
    return echo;
  }

  // The line end was read; what follows it is no part of the keyboard's.
  void DropLineEnd() { afterCr_ = false; }

 private:
  std::string partial_;
  bool afterCr_ = false;
};

class Call {
 public:
  Call(std::unique_ptr<Connection> connection, const board::Traits& traits)
      : connection_(std::move(connection)),
        board_(traits, Board::Call::kAlreadyUp),
        start_(Clock::now()) {
    board_.Unpaced();
  }

  void Run() {
    std::string early;  // what the caller sent after the line that asked for a file
    for (;;) {
      Show();
      if (!board_.Carrier() || !connection_->Open()) return;
      if (std::optional<Board::SendRequest> request = board_.FileOffered()) {
        const bool whole = SendFile(*request, std::exchange(early, {}));
        if (!connection_->Open()) return;
        board_.Delivered(whole ? Board::FileEnd::kWhole : Board::FileEnd::kNothing);
        continue;
      }
      const Micros due = board_.NextDue();
      Clock::time_point until = Clock::now() + kLookEvery;
      if (due < Now() + std::chrono::duration_cast<Micros>(kLookEvery)) until = start_ + due;
      const Connection::Woke woke = connection_->Wait(until);
      if (woke == Connection::Woke::kWake || woke == Connection::Woke::kClosed) return;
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
      const std::string echo =
          keyboard_.Take(keys.substr(from, end - from), board_.AskingSecret(), lines);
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
  Keyboard keyboard_;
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
    if (bind(fd, info->ai_addr, info->ai_addrlen) != 0 || listen(fd, 16) != 0) {
      why = std::strerror(errno);
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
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
  SignalWatch signals({SIGINT, SIGTERM});
  out << "serving a modelled board on " << address->Shown() << std::endl;

  struct Running {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  std::list<Running> calls;
  while (signals.Caught() == 0) {
    pollfd waits[2] = {{listener, POLLIN, 0}, {signals.Fd(), POLLIN, 0}};
    if (poll(waits, 2, 1000) <= 0 || (waits[0].revents & POLLIN) == 0) continue;
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    calls.remove_if([](Running& call) {
      if (!call.done) return false;
      call.thread.join();
      return true;
    });
    Running& call = calls.emplace_back();
    call.thread = std::thread([&traits, &call, fd, wake = signals.Fd()] {
      ServeCall(std::make_unique<Connection>(fd, TelnetCodec::Side::kBoard, wake), traits);
      call.done = true;
    });
  }
  close(listener);
  for (Running& call : calls) call.thread.join();
  return 0;
}

}  // namespace lw::call
