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
  std::string Shown() const;  // "bbs.example.org:23", "[::1]:2323"
};

// HOST[:PORT]; nothing when the form is bad.
std::optional<Address> ParseAddress(std::string_view text, int defaultPort = 23);
// [HOST:]PORT for a server: the host is 127.0.0.1 unless one is given.
std::optional<Address> ParseListenAddress(std::string_view text);

}  // namespace lw::call
