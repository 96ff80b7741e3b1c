#pragma once

#include "platform/pc.h"
#include "screen/windows.h"
#include "script/answers.h"
#include "script/script_file.h"

namespace lw {

// What every question of the questionnaire works with; owned by the main cycle.
struct Session {
  Pc& pc;
  WindowStack& windows;
  LogonAnswers& answers;
  ScriptFile& script;
};

}  // namespace lw
