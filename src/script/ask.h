#pragma once

#include <string>
#include <string_view>

#include "platform/key.h"
#include "platform/pc.h"

namespace lw {

// Whether a prompt ends its screen line or leaves the cursor after it.
enum class PromptEnd { kStayOnLine, kEndLine };

// A one-key question: the prompt goes to `row`, column 1, in `color` (ending
// the screen line after it with PromptEnd::kEndLine), and keys are read until
// one whose folded form is in `accepted`; every refused key prints the prompt
// again at the same place. Returns the key as typed.
Key AskKey(Pc& pc, int row, int color, std::string_view prompt, std::string_view accepted,
           PromptEnd end);

// "Yes" or "No" for a folded Y or N, in `color`, ending the line.
void ShowYesNo(Pc& pc, Key key, int color);

// A key field's key, folded; '\0' while the question has not been answered.
inline char FoldedKey(std::string_view field) {
  return field.empty() ? '\0' : FoldChar(field.front());
}

// The key as a one-character field value.
inline std::string KeyText(Key key) {
  return std::string(1, static_cast<char>(IsCharacter(key) ? key : 0));
}

}  // namespace lw
