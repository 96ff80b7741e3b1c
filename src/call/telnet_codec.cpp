#include "call/telnet_codec.h"

#include <libtelnet.h>

#include <utility>

namespace lw::call {

namespace {

// What each side agrees to; libtelnet refuses every option not named here.
// A caller lets the board echo and suppress go-ahead, sends and takes
// binary for the transfers, and tells its size and terminal type.
constexpr telnet_telopt_t kCallerOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},    {TELNET_TELOPT_SGA, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},  {TELNET_TELOPT_NAWS, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT}, {-1, 0, 0},
};
// A board echoes, suppresses go-ahead, goes binary both ways and asks the
// caller's size and terminal type.
constexpr telnet_telopt_t kBoardOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT}, {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO}, {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},  {-1, 0, 0},
};

}  // namespace

void TelnetCodec::Free::operator()(telnet_t* telnet) const {
  telnet_free(telnet);
}

TelnetCodec::TelnetCodec(Side side)
    : side_(side),
      telnet_(telnet_init(side == Side::kCaller ? kCallerOptions : kBoardOptions,
                          &TelnetCodec::OnEvent, 0, this)) {}

TelnetCodec::~TelnetCodec() = default;

void TelnetCodec::Open() {
  if (side_ != Side::kBoard) return;
  telnet_negotiate(telnet_.get(), TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_.get(), TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_.get(), TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_.get(), TELNET_DO, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_.get(), TELNET_DO, TELNET_TELOPT_NAWS);
  telnet_negotiate(telnet_.get(), TELNET_DO, TELNET_TELOPT_TTYPE);
}

void TelnetCodec::Feed(std::string_view wire) {
  if (!telnetSeen_ && wire.find('\xff') != std::string_view::npos) telnetSeen_ = true;
  if (!wire.empty()) telnet_recv(telnet_.get(), wire.data(), wire.size());
}

void TelnetCodec::Send(std::string_view data) {
  if (binaryOut_) {
    telnet_send(telnet_.get(), data.data(), data.size());
    return;
  }
  std::string text;
  text.reserve(data.size() + 8);
  for (size_t i = 0; i < data.size(); ++i) {
    text += data[i];
    if (data[i] == '\r' && (i + 1 == data.size() || data[i + 1] != '\n')) text += '\0';
  }
  telnet_send(telnet_.get(), text.data(), text.size());
}

std::string TelnetCodec::TakeData() {
  return std::exchange(data_, {});
}

std::string TelnetCodec::TakeWire() {
  return std::exchange(wire_, {});
}

void TelnetCodec::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
  static_cast<TelnetCodec*>(self)->Handle(*event);
}

// Outside binary a CR goes with LF or NUL; the NUL is no data.
void TelnetCodec::TakeIn(std::string_view data) {
  if (binaryIn_) {
    data_ += data;
    afterCr_ = false;
    return;
  }
  for (char c : data) {
    if (afterCr_ && c == '\0') {
      telnetSeen_ = true;
    } else {
      data_ += c;
    }
    afterCr_ = c == '\r';
  }
}

void TelnetCodec::Handle(const telnet_event_t& event) {
  switch (event.type) {
    case TELNET_EV_DATA:
      TakeIn(std::string_view(event.data.buffer, event.data.size));
      return;
    case TELNET_EV_SEND:
      wire_.append(event.data.buffer, event.data.size);
      return;
    case TELNET_EV_WILL:
      if (event.neg.telopt == TELNET_TELOPT_BINARY) binaryIn_ = true;
      if (event.neg.telopt == TELNET_TELOPT_ECHO) peerEchoes_ = true;
      if (event.neg.telopt == TELNET_TELOPT_TTYPE && side_ == Side::kBoard) {
        telnet_ttype_send(telnet_.get());
      }
      return;
    case TELNET_EV_WONT:
      if (event.neg.telopt == TELNET_TELOPT_BINARY) binaryIn_ = false;
      if (event.neg.telopt == TELNET_TELOPT_ECHO) peerEchoes_ = false;
      return;
    case TELNET_EV_DO:
      if (event.neg.telopt == TELNET_TELOPT_BINARY) binaryOut_ = true;
      if (event.neg.telopt == TELNET_TELOPT_NAWS && side_ == Side::kCaller) {
        const char size[] = {0, kColumns, 0, kRows};
        telnet_subnegotiation(telnet_.get(), TELNET_TELOPT_NAWS, size, sizeof size);
      }
      return;
    case TELNET_EV_DONT:
      if (event.neg.telopt == TELNET_TELOPT_BINARY) binaryOut_ = false;
      return;
    case TELNET_EV_TTYPE:
      if (event.ttype.cmd == TELNET_TTYPE_SEND && side_ == Side::kCaller) {
        telnet_ttype_is(telnet_.get(), std::string(kTerminalType).c_str());
      } else if (event.ttype.cmd == TELNET_TTYPE_IS && side_ == Side::kBoard &&
                 event.ttype.name != nullptr) {
        peerTerminal_ = event.ttype.name;
      }
      return;
    case TELNET_EV_SUBNEGOTIATION:
      if (event.sub.telopt == TELNET_TELOPT_NAWS && side_ == Side::kBoard && event.sub.size == 4) {
        const auto* size = reinterpret_cast<const unsigned char*>(event.sub.buffer);
        peerColumns_ = size[0] * 256 + size[1];
        peerRows_ = size[2] * 256 + size[3];
      }
      return;
    default:
      // Go-aheads, interrupts and the like ask nothing of a line that
      // only carries text and files; a protocol error from a peer is
      // skipped as libtelnet skips it.
      return;
  }
}

}  // namespace lw::call
