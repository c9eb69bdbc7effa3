#pragma once
// Runs the ziruvuz-client executable with the given arguments, as a separate process, and
// collects its exit status, standard output and standard error.

#include <string>
#include <vector>

#include "tests/support/process.h"

namespace testing_support {

using ClientRun = ProgramRun;

inline ClientRun RunClient(const std::vector<std::string>& args) {
  return RunProgram(CLIENT_PATH, args);
}

}  // namespace testing_support
