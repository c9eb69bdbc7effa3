/*
 * POSIX versions of the environment helpers: setenv and unsetenv are passed straight through, and
 * RunsUnderWine is always false.
 */
#include <cstdlib>

#include "tests/support/environment.h"

namespace testing_support {

void SetEnvironment(const std::string& name, const std::string& value, bool overwrite) {
  setenv(name.c_str(), value.c_str(), overwrite ? 1 : 0);
}

void UnsetEnvironment(const std::string& name) { unsetenv(name.c_str()); }

bool RunsUnderWine() { return false; }

}  // namespace testing_support
