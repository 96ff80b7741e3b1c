#pragma once

#include <string_view>

#include "script/ask.h"

namespace lw {

// A yes/no question whose prompt ends its screen line: "Yes" or "No" then goes
// back up to `answerCol` of the prompt's row, in `answerColor`. Returns the key
// as typed.
inline Key AskYesNoBelow(Pc& pc, int row, int color, std::string_view prompt, int answerCol,
                         int answerColor) {
  Key key = AskKey(pc, row, color, prompt, "YN", PromptEnd::kEndLine);
  pc.console.Locate(row, answerCol);
  ShowYesNo(pc, key, answerColor);
  return key;
}

}  // namespace lw
