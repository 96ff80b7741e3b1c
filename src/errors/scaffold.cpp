// Temporary: replaced by the error monitor.
#include <stdexcept>

#include "errors/error_monitor.h"

namespace lw {
void ErrorMonitor(Pc&, WindowStack&, const RuntimeError&) { throw std::logic_error("not built"); }
void IllegalFileNameNotice(Pc&) { throw std::logic_error("not built"); }
}  // namespace lw
