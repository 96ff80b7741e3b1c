#pragma once

#include <optional>
#include <string>
#include <string_view>

// A telnet address as the command line gives it: HOST, HOST:PORT,
// [IPv6]:PORT or a bare IPv6 address.
namespace lw::call {

struct Address {
  std::string host;
  int port = 23;
  // Telnet, or the bytes as they are: a board's raw TCP port.
  enum class Framing { kTelnet, kRaw } framing = Framing::kTelnet;
  std::string Shown() const;  // "bbs.example.org:23", "[::1]:2323"
};

// HOST[:PORT]; nothing when the form is bad.
std::optional<Address> ParseAddress(std::string_view text, int defaultPort = 23);
// What --call takes: HOST[:PORT] or telnet://HOST[:PORT] for telnet,
// raw://HOST:PORT for a raw TCP port, which has no port of its own.
std::optional<Address> ParseCallAddress(std::string_view text);
// [HOST:]PORT for a server: the host is 127.0.0.1 unless one is given.
std::optional<Address> ParseListenAddress(std::string_view text);

}  // namespace lw::call
