// The telnet decoder of both sides on any bytes from the peer, fed in pieces
// of any size: it ends every input, and once both sides have agreed on
// binary, any bytes one sends arrive at the other as they were.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "call/telnet_codec.h"

namespace {

using lw::call::TelnetCodec;

void Decode(TelnetCodec::Side side, std::string_view bytes, size_t piece) {
  TelnetCodec codec(side);
  codec.Open();
  for (size_t at = 0; at < bytes.size(); at += piece) {
    codec.Feed(bytes.substr(at, piece));
    codec.TakeData();
    codec.TakeWire();
  }
  codec.Send(bytes);
  codec.TakeWire();
}

void RoundTrip(std::string_view bytes, size_t piece) {
  TelnetCodec board(TelnetCodec::Side::kBoard);
  TelnetCodec caller(TelnetCodec::Side::kCaller);
  board.Open();
  for (int round = 0; round < 4; ++round) {
    caller.Feed(board.TakeWire());
    board.Feed(caller.TakeWire());
  }
  if (!board.BinaryOut() || !caller.BinaryIn()) __builtin_trap();
  board.Send(bytes);
  const std::string wire = board.TakeWire();
  std::string got;
  for (size_t at = 0; at < wire.size(); at += piece) {
    caller.Feed(std::string_view(wire).substr(at, piece));
    got += caller.TakeData();
  }
  if (got != bytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t piece = size == 0 ? 1 : data[0] % 17 + 1;
  Decode(TelnetCodec::Side::kCaller, bytes, piece);
  Decode(TelnetCodec::Side::kBoard, bytes, piece);
  RoundTrip(bytes, piece);
  return 0;
}
