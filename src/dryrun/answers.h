#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "dryrun/report.h"
#include "run/script_reader.h"

// What the script means to answer, against what the board took: the name
// and password lines as the script types them, and the record of which line
// answered each prompt.
namespace lw::dryrun {

// What the answers are read from.
using board::Board;
using run::Event;
using run::Failure;
using run::Script;

// The role of each send: what the last wait before it waited for.
enum class Role { kOther, kName, kPassword, kCommand };
std::vector<Role> SendRoles(const Script& script);

// Whether a password line typed a part of the line the answer came from:
// a password typed without its Enter is ended by the next line's.
bool TypedBySecret(const Board::Taken& taken, const std::vector<int>& secretLines);

// A send's text before its closing Enter.
std::string_view BeforeEnter(std::string_view text);

// The failure when the board took another name or password than the
// script's own name and password lines type, or when a prompt other than
// the command prompt took a command the script typed after waiting for it;
// none when they agree, or when the board took none.
std::optional<Failure> Misalignment(const Script& script, const std::vector<Role>& roles,
                                    const Board::Facts& facts);

// Each match of a prompt in the transcript names the line whose send
// answered it.
void NameAnswers(std::vector<Event>& events, const Board::Facts& facts,
                 const std::vector<int>& secretLines);

}  // namespace lw::dryrun
