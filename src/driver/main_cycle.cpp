#include "driver/main_cycle.h"

#include "driver/screens.h"
#include "errors/error_monitor.h"
#include "platform/errors.h"
#include "platform/pc.h"
#include "screen/windows.h"
#include "script/ask.h"
#include "script/questionnaire.h"

namespace lw {

namespace {

// Where a pass of the questionnaire begins.
enum class StartAt {
  kTitle,     // the title screen, then the file-name box drawn afresh
  kFileName,  // the file-name prompt, in the box still on the screen
};

// One pass from the title screen (or the file-name prompt) to the program's end.
void RunQuestionnaire(Session& s, StartAt start) {
  if (start == StartAt::kTitle) {
    ShowTitleScreen(s.pc, s.windows);
    DrawFileNameBox(s);
  }
  AskScriptFileName(s);
  AskLogonQuestions(s);
  AskScansAndDownloads(s);
  AskCustomCommands(s);
  AskHangUp(s);
  if (FoldedKey(s.answers.logCall) == 'Y') AskLogOff(s);
  Key key = FinishScript(s);
  if (key == '?') {
    ShowScriptStats(s);
  } else {
    ShowClosingScreens(s);
  }
}

// Start-up, then passes of the questionnaire until one of the program's ends.
RunResult RunCycle(Pc& pc, WindowStack& windows) {
  pc.console.TextMode();
  LogonAnswers answers;
  ScriptFile script;
  Session session{pc, windows, answers, script};

  try {
    ShowBanner(pc);
    answers.protocolChoice = "Z";
    answers.downloadCount = 0;
    StartAt start = StartAt::kTitle;
    for (;;) {
      try {
        RunQuestionnaire(session, start);
        return {};
      } catch (const ResumeAtFileName&) {
        start = StartAt::kFileName;
      } catch (const RestartAtTitle&) {
        start = StartAt::kTitle;
      } catch (const EndProgram&) {
        script.Abandon();
        return {};
      } catch (const RuntimeError& error) {
        // The lines written before the error stay in the abandoned file.
        script.Abandon();
        ErrorMonitor(pc, windows, error);
        start = StartAt::kTitle;
      }
    }
  } catch (const RuntimeError& error) {
    // Not trapped again: an error while the error monitor itself ran.
    script.Abandon();
    std::string message = "logwright: run-time error ";
    message += std::to_string(error.code);
    message += " while reporting an earlier error";
    return {kFailedStatus, message};
  }
}

}  // namespace

RunResult RunLogwright(Host& host, WindowStack& windows) {
  Pc pc(host);
  RunResult result = RunCycle(pc, windows);
  // The last screen is shown as the program left it, drawn or cleared after
  // its last wait, so that it stays on the terminal as it stayed on the PC.
  pc.Show();
  return result;
}

RunResult RunLogwright(Host& host) {
  WindowStack windows;
  return RunLogwright(host, windows);
}

}  // namespace lw
