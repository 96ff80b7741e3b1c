#pragma once

#include "platform/errors.h"
#include "platform/pc.h"

namespace lw {

// The report screen for every error but an illegal file name, with the
// report file "ZELK30.ERR" written in the current directory. Returns after
// the closing key; a failure of the report file escapes as RuntimeError.
void ShowErrorReport(Pc& pc, const RuntimeError& error);

}  // namespace lw
