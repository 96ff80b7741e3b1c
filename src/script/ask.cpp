#include "script/ask.h"

namespace lw {

Key AskKey(Pc& pc, int row, int color, std::string_view prompt, std::string_view accepted,
           PromptEnd end) {
  for (;;) {
    pc.console.Locate(row, 1);
    pc.console.Color(color);
    pc.console.Print(prompt);
    if (end == PromptEnd::kEndLine) pc.console.NewLine();
    Key key = pc.ReadKey();
    Key folded = FoldKey(key);
    if (IsCharacter(folded) && accepted.find(static_cast<char>(folded)) != std::string_view::npos) {
      return key;
    }
  }
}

void ShowYesNo(Pc& pc, Key key, int color) {
  pc.console.Color(color);
  pc.console.PrintLine(FoldKey(key) == 'Y' ? "Yes" : "No");
}

}  // namespace lw
