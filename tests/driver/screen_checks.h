#pragma once

#include "platform/video.h"

namespace lw::test {

// The title screen's fixed parts, as every pass through it draws them: the
// bottom line, the title window with its title, and the credit row.
void ExpectTitleScreen(const Video& video);

}  // namespace lw::test
