#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/product.h"

namespace lw::test {

// The keys of one typical run, the reference for whole-program tests: a stand-alone script for
// dialling entry 12 with the call log on, graphics, quick log-on and no news, John Smith, no
// security message, mail and upload-directory scans, GAME.ZIP by Xmodem, no custom pairs, leaving
// the board and switching the log off. From the file-name prompt to the closing prompt, whose key
// (Enter) is the last: the title screen hands over the first key untouched.
inline constexpr std::string_view kWorkedExampleKeys =
    "MYBOARD\r"      // script file name
    "y12\r"          // stand-alone script, dialling entry 12
    "yn "            // call log on, no alarm, "Hit a key."
    "n"              // not multilingual
    "yyy"            // graphics, quick log-on, skip the news
    "John\rSmith\r"  // first and last name
    "secret\r"       // password
    "n"              // no security message
    "y"              // mail scan
    "yu"             // new files in the upload directory
    "yx"             // download, by Xmodem
    "game.zip\rn"    // the one file, no other
    "n"              // no custom commands
    "yy"             // hang up, log off
    "\r";            // the closing prompt

inline constexpr std::string_view kWorkedExampleFile = "MYBOARD.SCR";

// The header's two note lines and its banner text name the makers.
inline std::string FirstNoteLine() {
  return std::string(". Telix Script File Created by: ZELV 3.00 - by ") + product::kAuthorCredit;
}
inline std::string SecondNoteLine() {
  return std::string(". (Kelvane ZELV Support Board,  ") + product::kSupportPhone + ")";
}
inline std::string BannerMessageLine() {
  return std::string("Message \" *** ZELK SCRIPT VERSION 3.00 - SUPPORT ") +
         product::kSupportPhone + " *** \"";
}

// The 36 lines kWorkedExampleKeys must write, each without its CR LF.
inline std::vector<std::string> WorkedExampleLines() {
  return {
      FirstNoteLine(),
      SecondNoteLine(),
      " ",
      "timeout 180 failed",
      "Dial \"12\"",
      "IfOnline GO",
      "GO:",
      "ONLog \"ZELKCALL.LOG\"",
      "CLEAR",
      BannerMessageLine(),
      "waitfor \"o?\"",
      "send \"Y Q NS |\"",
      "waitfor \"ame\"",
      "send \"JOHN SMITH |\"",
      "waitfor \"ord\"",
      "send \"SECRET |\"",
      "waitfor \"tinue\"",
      "send \"|\"",
      "waitfor \"es?\"",
      "send \"Y|\"",
      "waitfor \"tinue\"",
      "send \"|\"",
      "waitfor \"ommand?\"",
      "send \"N U S |\"",
      "waitfor \"ommand?\"",
      "send \"d GAME.ZIP X |\"",
      "Download XM \"GAME.ZIP\"",
      "waitfor \"tinue\"",
      "send \"|\"",
      "send \"G |\"",
      "HangUp",
      "OffLog",
      "stop",
      " ",
      "failed:",
      "message \"Logon Failed\"",
  };
}

}  // namespace lw::test
