// Temporary: replaced by the file-name prompt, Telix options and protocol dialogues.
#include <stdexcept>

#include "script/questionnaire.h"

namespace lw {
// These definitions satisfy the declarations in questionnaire.h. A function may have only one
// definition in a program, so this file cannot be linked together with the sources that hold the
// real dialogues.
void DrawFileNameBox(Session&) { throw std::logic_error("not built"); }
void AskScriptFileName(Session&) { throw std::logic_error("not built"); }
void AskTelixOptions(Session&) { throw std::logic_error("not built"); }
void ShowStandAloneHelp(Session&) { throw std::logic_error("not built"); }
void AskProtocol(Session&) { throw std::logic_error("not built"); }
void AskMultilingual(Session&) { throw std::logic_error("not built"); }
// Declared [[noreturn]], which the throw honours.
void QuitOrResume(Session&) { throw std::logic_error("not built"); }
void ShowScanArea(Session&) { throw std::logic_error("not built"); }
void ShowDownloadSummary(Session&) { throw std::logic_error("not built"); }
}  // namespace lw
