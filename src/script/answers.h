#pragma once

#include <string>

namespace lw {

// Every answer of one run. Key fields hold the key as typed ("y" stays "y");
// they are folded wherever they are tested, shown or written. Nothing is
// cleared at a restart: a question the new pass does not reach keeps its answer.
struct LogonAnswers {
  std::string scriptFileName;
  std::string multilingual;
  std::string ansiGraphics;
  std::string quickLogon;
  std::string quickLogonKey;
  std::string skipNews;
  std::string newsKeys;
  std::string firstName;
  std::string lastName;
  std::string password;
  std::string securityMessage;
  std::string mailScan;
  std::string fileScan;
  std::string fileScanArea;
  std::string downloadOnCall;
  std::string protocolChoice;
  std::string protocolCode;
  int downloadCount = 0;
  std::string downloadFileName;
  std::string downloadAnother;
  std::string standAloneScript;
  std::string dialEntry;
  std::string logCall;
  std::string alarmOnConnect;
  std::string customizeScript;
  std::string customWaitFor;
  std::string customSend;
  std::string customProcess;
  std::string customAnother;
  std::string hangUpAtEnd;
  std::string logOffAtEnd;
};

}  // namespace lw
