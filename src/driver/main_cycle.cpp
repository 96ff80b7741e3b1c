#include "driver/main_cycle.h"

#include <chrono>

#include "driver/screens.h"
#include "errors/error_monitor.h"
#include "platform/errors.h"
#include "platform/pc.h"
#include "screen/windows.h"
#include "script/questionnaire.h"

namespace lw {

namespace {

// One pass from the title screen (or the file-name prompt) to the program's end.
void RunQuestionnaire(Session& s, bool fromTitle) {
  if (fromTitle) {
    ShowTitleScreen(s.pc, s.windows);
    DrawFileNameBox(s);
  }
  AskScriptFileName(s);
  AskLogonQuestions(s);
  AskScansAndDownloads(s);
  AskCustomCommands(s);
  AskHangUp(s);
  if (FoldChar(s.answers.logCall.empty() ? ' ' : s.answers.logCall[0]) == 'Y') AskLogOff(s);
  Key key = FinishScript(s);
  if (key == '?') {
    ShowScriptStats(s);
  } else {
    ShowClosingScreens(s);
  }
}

}  // namespace

RunResult RunLogwright(Host& host) {
  WindowStack windows;
  return RunLogwright(host, windows);
}

RunResult RunLogwright(Host& host, WindowStack& windows) {
  Pc pc(host);
  pc.console.TextMode();
  LogonAnswers answers;
  ScriptFile script;
  Session session{pc, windows, answers, script};

  try {
    ShowBanner(pc);
    answers.protocolChoice = "Z";
    answers.downloadCount = 0;
    bool fromTitle = true;
    for (;;) {
      try {
        RunQuestionnaire(session, fromTitle);
        return {};
      } catch (const ResumeAtFileName&) {
        fromTitle = false;
      } catch (const RestartAtTitle&) {
        fromTitle = true;
      } catch (const EndProgram&) {
        script.Abandon();
        return {};
      } catch (const RuntimeError& error) {
        // The lines written before the error stay in the abandoned file.
        script.Abandon();
        ErrorMonitor(pc, windows, error);
        fromTitle = true;
      }
    }
  } catch (const RuntimeError& error) {
    // Not trapped again: an error while the error monitor itself ran.
    script.Abandon();
    // The report screen was drawn but not yet shown; the user is to read it
    // after the end, as it stayed on the PC's screen.
    pc.Wait(std::chrono::nanoseconds::zero());
    std::string message = "logwright: run-time error ";
    message += std::to_string(error.code);
    message += " while reporting an earlier error";
    return {1, message};
  }
}

}  // namespace lw
