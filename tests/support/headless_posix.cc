/*
 * Selects the toolkit's offscreen platform, so no window needs a display.
 */
#include <cstdlib>

#include "tests/support/headless.h"

namespace testing_support {

void RunHeadless() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }

}  // namespace testing_support
