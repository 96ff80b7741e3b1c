#pragma once

#include "platform/pc.h"
#include "screen/windows.h"
#include "script/session.h"

namespace lw {

void ShowBanner(Pc& pc);
// Returns when a key is waiting; the key stays queued.
void ShowTitleScreen(Pc& pc, WindowStack& windows);
// Both end the program when they return.
void ShowScriptStats(Session& s);
void ShowClosingScreens(Session& s);

}  // namespace lw
