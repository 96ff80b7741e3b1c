#pragma once

#include "platform/key.h"
#include "script/session.h"

// The questions, in the order the main cycle asks them.
namespace lw {

// The script's name and header.
void DrawFileNameBox(Session& s);
void AskScriptFileName(Session& s);

// What Telix itself does: stand-alone dialling, call log, alarm.
void AskTelixOptions(Session& s);
void ShowStandAloneHelp(Session& s);

// The protocol dialogue, the multilingual board, quitting at an empty name,
// and the two blocks the summary borrows.
void AskProtocol(Session& s);
void AskMultilingual(Session& s);
[[noreturn]] void QuitOrResume(Session& s);
void ShowScanArea(Session& s);
void ShowDownloadSummary(Session& s);

// Log-on, scans and downloads, the user's own pairs, the ending.
void AskLogonQuestions(Session& s);
void AskScansAndDownloads(Session& s);
void AskCustomCommands(Session& s);
void AskHangUp(Session& s);
void AskLogOff(Session& s);

// The closing lines and the closing prompt; returns the key typed there.
Key FinishScript(Session& s);

}  // namespace lw
