/*
 * Sets ZV_HEADLESS in the process environment, replacing any earlier value.
 */
#include <cstdlib>

#include "tests/support/headless.h"

namespace testing_support {

void RunHeadless() { _putenv_s("ZV_HEADLESS", "1"); }

}  // namespace testing_support
