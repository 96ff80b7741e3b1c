#pragma once

#include <memory>
#include <string>
#include <string_view>

// The telnet protocol of one connection, as libtelnet keeps it, with no
// socket: fed the peer's bytes, it hands back the plain data and the
// answers to send. So the same code runs on a socket, in a test and under
// the fuzzer.
struct telnet_t;
union telnet_event_t;

namespace lw::call {

class TelnetCodec {
 public:
  // A caller negotiates as a BBS terminal does; a board as a BBS does.
  enum class Side { kCaller, kBoard };
  static constexpr int kColumns = 80;
  // The board has the rows above the status line.
  static constexpr int kRows = 24;
  static constexpr std::string_view kTerminalType = "ANSI";

  explicit TelnetCodec(Side side);
  ~TelnetCodec();
  TelnetCodec(const TelnetCodec&) = delete;
  TelnetCodec& operator=(const TelnetCodec&) = delete;

  // A board offers its options first; a caller waits to be asked.
  void Open();
  // The peer's bytes: data goes to TakeData, answers to TakeWire.
  void Feed(std::string_view wire);
  // Plain data for the peer: 0xFF doubled, and a CR not followed by LF
  // sent as CR NUL while this side does not send binary.
  void Send(std::string_view data);
  std::string TakeData();
  std::string TakeWire();

  // Whether anything that came was telnet's own: a command, or a byte
  // that telnet changes on its way in (0xFF doubled, CR NUL).
  bool TelnetSeen() const { return telnetSeen_; }
  bool BinaryOut() const { return binaryOut_; }
  bool BinaryIn() const { return binaryIn_; }
  // The board echoes what the caller types.
  bool PeerEchoes() const { return peerEchoes_; }
  // What a caller said of itself, on the board's side.
  const std::string& PeerTerminal() const { return peerTerminal_; }
  int PeerColumns() const { return peerColumns_; }
  int PeerRows() const { return peerRows_; }

 private:
  static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void Handle(const telnet_event_t& event);
  void TakeIn(std::string_view data);

  struct Free {
    void operator()(telnet_t* telnet) const;
  };
  Side side_;
  std::unique_ptr<telnet_t, Free> telnet_;
  std::string data_;
  std::string wire_;
  bool binaryOut_ = false;
  bool binaryIn_ = false;
  bool peerEchoes_ = false;
  bool telnetSeen_ = false;
  bool afterCr_ = false;  // the last byte in was a CR, so a NUL after it is padding
  std::string peerTerminal_;
  int peerColumns_ = 0;
  int peerRows_ = 0;
};

}  // namespace lw::call
