#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "call/connection.h"
#include "board/traits.h"

// The modelled board served over telnet, for trying a script or a terminal
// program on: the dry run's board fed by a connection instead of by the
// interpreter, on the real clock, its files sent by our own senders.
namespace lw::call {

struct ServeOptions {
  std::string address;              // [HOST:]PORT
  std::vector<std::string> boards;  // each "TRAIT=VALUE,..."
};

// One caller's call on a board with these traits, until the board hangs up
// (after G or its keyboard time-out), the caller drops the line or the
// connection's wake-up descriptor becomes readable.
void ServeCall(std::unique_ptr<Connection> connection, const board::Traits& traits);

// The command: serves until SIGINT or SIGTERM; 0 then, 2 for a bad option,
// 3 when the address cannot be listened on.
int ServeBoard(const ServeOptions& options, std::ostream& out, std::ostream& err);

}  // namespace lw::call
