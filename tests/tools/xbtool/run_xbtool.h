#pragma once
// Runs the xbtool executable the way a person or a script does, for the command-line tests.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process.h"

using testing_support::ReadFileBytes;

// Runs xbtool with `args` (each passed as one argument) and `input` on standard input; returns
// what it printed (both streams) and sets the exit code.
inline std::string RunXbtool(const std::vector<std::string>& args, const std::string& input,
                             int* exit_code) {
  testing_support::ProgramRun run =
      testing_support::RunProgram(XBTOOL_PATH, args, input, /*merge_streams=*/true);
  *exit_code = run.status;
  return run.out;
}
