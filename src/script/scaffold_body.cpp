// Temporary: replaced by the log-on, scan, custom and ending questions.
#include <stdexcept>

#include "script/questionnaire.h"

namespace lw {
void AskLogonQuestions(Session&) { throw std::logic_error("not built"); }
void AskScansAndDownloads(Session&) { throw std::logic_error("not built"); }
void AskCustomCommands(Session&) { throw std::logic_error("not built"); }
void AskHangUp(Session&) { throw std::logic_error("not built"); }
void AskLogOff(Session&) { throw std::logic_error("not built"); }
Key FinishScript(Session&) { throw std::logic_error("not built"); }
}  // namespace lw
