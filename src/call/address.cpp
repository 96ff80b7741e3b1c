/*
 * Turns the addresses typed for calling or listening into a host and port, and back into text.
 * ParseCallAddress strips a scheme and ParseListenAddress tries a lone port before the rest goes
 * to ParseAddress, which tells the forms apart by brackets and colons. A bad form gives nothing,
 * and host names are not looked up here.
 */
#include "call/address.h"

#include <arpa/inet.h>

#include <charconv>
#include <string>

namespace lw::call {

namespace {

std::optional<int> Port(std::string_view text) {
  int port = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars stops at the first character that is no digit, so end must reach the end of the
  // text: "23x" is refused, as are 0 and 65536.
  if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
    return std::nullopt;
  }
  return port;
}

// A bare IPv6 address, its zone ("%eth0") aside; "bad:port:" is none.
bool Ipv6Literal(std::string_view text) {
  const std::string address(text.substr(0, text.find('%')));
  in6_addr parsed{};
  return inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

}  // namespace

std::string Address::Shown() const {
  // An IPv6 host needs brackets, or its last group would read as the port.
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<Address> ParseAddress(std::string_view text, int defaultPort) {
  Address address;
  address.port = defaultPort;
  if (text.starts_with('[')) {
    const size_t close = text.find(']');
    // A bracket closing at index 1 means an empty host, "[]".
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    address.host = std::string(text.substr(1, close - 1));
    std::string_view rest = text.substr(close + 1);
    if (rest.empty()) return address;
    if (!rest.starts_with(':')) return std::nullopt;
    std::optional<int> port = Port(rest.substr(1));
    if (!port) return std::nullopt;
    address.port = *port;
    return address;
  }
  const size_t colon = text.find(':');
  // Two colons or more: an IPv6 address without a port, or nothing.
  if (colon != std::string_view::npos && text.find(':', colon + 1) != std::string_view::npos) {
    if (!Ipv6Literal(text)) return std::nullopt;
    address.host = std::string(text);
    return address;
  }
  address.host = std::string(text.substr(0, colon));
  if (address.host.empty()) return std::nullopt;
  if (colon == std::string_view::npos) return address;
  std::optional<int> port = Port(text.substr(colon + 1));
  if (!port) return std::nullopt;
  address.port = *port;
  return address;
}

std::optional<Address> ParseCallAddress(std::string_view text) {
  constexpr std::string_view kTelnet = "telnet://", kRaw = "raw://";
  if (text.starts_with(kTelnet)) return ParseAddress(text.substr(kTelnet.size()));
  if (!text.starts_with(kRaw)) return ParseAddress(text);
  // Port refuses 0, so a 0 that comes back means that no port was given.
  std::optional<Address> address = ParseAddress(text.substr(kRaw.size()), 0);
  if (!address || address->port == 0) return std::nullopt;
  address->framing = Address::Framing::kRaw;
  return address;
}

std::optional<Address> ParseListenAddress(std::string_view text) {
  // A lone number is tried as a port first, as ParseAddress would take "2323" for a host.
  if (std::optional<int> port = Port(text)) return Address{"127.0.0.1", *port};
  std::optional<Address> address = ParseAddress(text, 0);
  if (!address || address->port == 0) return std::nullopt;
  return address;
}

}  // namespace lw::call
