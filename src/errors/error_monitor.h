#pragma once

#include "platform/errors.h"
#include "platform/pc.h"
#include "screen/windows.h"

namespace lw {

// Explains a trapped run-time error, reports it (or shows the illegal-name
// notice for code 53) and returns after the closing key; the main cycle then
// goes on at the title screen. An error while it runs escapes as RuntimeError.
void ErrorMonitor(Pc& pc, WindowStack& windows, const RuntimeError& error);
void IllegalFileNameNotice(Pc& pc);

}  // namespace lw
