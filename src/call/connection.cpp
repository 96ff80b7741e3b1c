#include "call/connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lw::call {

namespace {

// Rounds up, so that 0.3 ms left gives 1 and not a busy loop of zero waits. The cap of a minute
// keeps the value within an int, so a caller must look at the clock again when poll times out.
int MillisUntil(Clock::time_point until) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
  if (left.count() <= 0) return 0;
  return static_cast<int>(std::min<long long>(left.count(), 60'000));
}

// Small writes, one block and one answer at a time, must not wait for the
// peer's delayed acknowledgement.
void NoDelay(int fd) {
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Lets a unique_ptr free the whole address list on each way out of Dial.
struct AddrInfoFree {
  void operator()(addrinfo* info) const { freeaddrinfo(info); }
};

}  // namespace

Connection::Dialled Connection::Dial(const Address& address, std::chrono::milliseconds timeout,
                                     int wakeFd) {
  const Clock::time_point until = Clock::now() + timeout;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  const int resolved = getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found);
  if (resolved != 0) {
    if (resolved == EAI_NONAME || resolved == EAI_FAIL || resolved == EAI_NODATA) {
      return {nullptr, "the name " + address.host + " was not found"};
    }
    return {nullptr,
            "the name " + address.host + " could not be looked up: " + gai_strerror(resolved)};
  }
  std::unique_ptr<addrinfo, AddrInfoFree> list(found);
  std::string why = "no address of " + address.host + " answered";
  for (addrinfo* info = list.get(); info != nullptr; info = info->ai_next) {
    const int fd = socket(info->ai_family, info->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          info->ai_protocol);
    if (fd < 0) continue;
    int error = connect(fd, info->ai_addr, info->ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS) {
      pollfd waits[2] = {{fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
      for (;;) {
        const int ready = poll(waits, wakeFd >= 0 ? 2 : 1, MillisUntil(until));
        if (ready < 0 && errno == EINTR) continue;
        if (ready > 0 && (waits[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
          socklen_t size = sizeof error;
          getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        } else if (ready > 0) {
          error = EINTR;
        } else if (Clock::now() < until) {
          continue;
        } else {
          error = ETIMEDOUT;
        }
        break;
      }
    }
    if (error == 0) {
      NoDelay(fd);
      return {std::make_unique<Connection>(fd, TelnetCodec::Side::kCaller, wakeFd,
                                           address.framing),
              ""};
    }
    close(fd);
    if (error == ECONNREFUSED) {
      why = "the connection to " + address.Shown() + " was refused";
    } else if (error == ETIMEDOUT) {
      why = "the connection to " + address.Shown() + " timed out after " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) +
            " s";
    } else if (error == EINTR) {
      return {nullptr, "the call was stopped before the connection was made"};
    } else {
      why = "the connection to " + address.Shown() + " failed: " + std::strerror(error);
    }
    if (Clock::now() >= until) break;
  }
  return {nullptr, why};
}

Connection::Connection(int fd, TelnetCodec::Side side, int wakeFd, Address::Framing framing)
    : fd_(fd), wakeFd_(wakeFd), framing_(framing), codec_(side) {
  const int flags = fcntl(fd_, F_GETFL);
  fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
  NoDelay(fd_);
  // A telnet server sends its Data Mark as urgent data (after a transfer,
  // say): read in its place in the stream, it is telnet's to see, and no
  // byte of it is left out of order in the data.
  int inline_ = 1;
  setsockopt(fd_, SOL_SOCKET, SO_OOBINLINE, &inline_, sizeof inline_);
  if (framing_ == Address::Framing::kTelnet) codec_.Open();
  Flush();
}

Connection::~Connection() {
  Close();
}

void Connection::Close() {
  if (fd_ < 0) return;
  close(fd_);
  // Makes a second Close, such as the destructor's, do nothing, so a descriptor number reused
  // meanwhile is not closed.
  fd_ = -1;
}

// The peer's bytes into the data, through telnet unless the port is raw.
void Connection::Take(std::string_view wire) {
  if (framing_ == Address::Framing::kRaw) {
    data_ += wire;
    return;
  }
  codec_.Feed(wire);
  data_ += codec_.TakeData();
}

void Connection::ReadSome() {
  char buffer[16384];
  for (size_t read_ = 0; read_ < kReadMost;) {
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      Take(std::string_view(buffer, static_cast<size_t>(got)));
      read_ += static_cast<size_t>(got);
      if (static_cast<size_t>(got) < sizeof buffer) break;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    peerClosed_ = true;  // the end of the stream, or a reset: the carrier is gone
    break;
  }
  // The codec's answers to negotiations go out at once.
  Flush();
}

Connection::Woke Connection::Wait(Clock::time_point until) {
  for (;;) {
    if (!data_.empty()) return Woke::kData;
    if (!Open()) return Woke::kClosed;
    pollfd waits[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = poll(waits, wakeFd_ >= 0 ? 2 : 1, MillisUntil(until));
    if (ready < 0 && errno == EINTR) continue;
    // A signal goes before whatever else is coming, and so does the time:
    // a board that sends only telnet's own bytes gives no data, but the
    // wait still ends when it is due.
    if (ready > 0 && (waits[1].revents & POLLIN) != 0) return Woke::kWake;
    if (ready > 0 && (waits[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
      ReadSome();
      if (data_.empty() && Open() && Clock::now() >= until) return Woke::kTime;
      continue;
    }
    if (ready > 0) return Woke::kWake;
    if (Clock::now() >= until) return Woke::kTime;
  }
}

void Connection::Send(std::string_view data) {
  if (framing_ == Address::Framing::kRaw) {
    unsent_ += data;
  } else {
    codec_.Send(data);
  }
  Flush();
}

// Waits for the socket to take the bytes, reading meanwhile so that two
// peers writing at once never stand each waiting for the other.
void Connection::Flush() {
  unsent_ += codec_.TakeWire();
  while (!unsent_.empty() && fd_ >= 0) {
    const ssize_t put = send(fd_, unsent_.data(), unsent_.size(), MSG_NOSIGNAL);
    if (put > 0) {
      unsent_.erase(0, static_cast<size_t>(put));
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd waits[2] = {{fd_, POLLOUT | POLLIN, 0}, {wakeFd_, POLLIN, 0}};
      const int ready = poll(waits, wakeFd_ >= 0 ? 2 : 1, 1000);
      if (ready > 0 && (waits[1].revents & POLLIN) != 0) return;  // a signal: the call ends
      if (ready > 0 && (waits[0].revents & POLLIN) != 0) {
        char buffer[16384];
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got > 0) {
          Take(std::string_view(buffer, static_cast<size_t>(got)));
          unsent_ += codec_.TakeWire();
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
          peerClosed_ = true;
          unsent_.clear();
        }
      }
      continue;
    }
    peerClosed_ = true;  // the peer is gone: what was left unsent is lost with the line
    unsent_.clear();
  }
}

namespace {

// A connection as the live line's wire, its waits on the line's clock.
class SocketWire : public Wire {
 public:
  SocketWire(std::unique_ptr<Connection> connection, Clock::time_point start)
      : connection_(std::move(connection)), start_(start) {}
  Woke Wait(Micros until) override {
    return connection_->Wait(until == Micros::max() ? Clock::time_point::max() : start_ + until);
  }
  std::string TakeData() override { return connection_->TakeData(); }
  void Send(std::string_view data) override { connection_->Send(data); }
  bool Open() const override { return connection_->Open(); }
  bool PeerClosed() const override { return connection_->PeerClosed(); }
  void Close() override { connection_->Close(); }
  bool TelnetSeen() const override { return connection_->Codec().TelnetSeen(); }
  int Fd() const override { return connection_->Fd(); }

 private:
  std::unique_ptr<Connection> connection_;
  Clock::time_point start_;
};

}  // namespace

SocketEdge::SocketEdge(std::chrono::milliseconds connectTimeout, int wakeFd)
    : connectTimeout_(connectTimeout), wakeFd_(wakeFd), start_(Clock::now()) {}

Micros SocketEdge::Now() const {
  return std::chrono::duration_cast<Micros>(Clock::now() - start_);
}

std::unique_ptr<Wire> SocketEdge::Dial(const Address& address) {
  Connection::Dialled dialled = Connection::Dial(address, connectTimeout_, wakeFd_);
  if (!dialled.connection) throw NoConnection(dialled.why);
  return std::make_unique<SocketWire>(std::move(dialled.connection), start_);
}

}  // namespace lw::call
