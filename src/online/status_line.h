#pragma once

#include <chrono>
#include <string>

#include "platform/video.h"

// Row 25 of a call on the screen: what the caller needs at a glance while
// the board has the rows above it.
namespace lw::online {

struct Status {
  std::string address;  // "bbs.example.org:23"
  std::chrono::seconds online{0};
  // Once the line is down: why, in place of the time online.
  std::string offline;  // "Offline: the board hung up"
  bool capturing = false;
  // While a script plays: its name and the line it is at.
  std::string script;
  int scriptLine = 0;
  // A word for the caller in place of the script's: "Script stopped (Escape)".
  std::string note;
};

// "Online 07:12"; the minutes go on past 99.
std::string OnlineTime(std::chrono::seconds online);

// The status line's text, 80 characters.
std::string StatusText(const Status& status);

// Draws the status line on row 25: the title screen's colours, its labels
// light green, what they tell yellow, the bars between them light red.
void DrawStatusLine(Video& video, const Status& status);

}  // namespace lw::online
