#pragma once
// Tests that need a second real process start the test program itself again in a child role:
// `ZV_CHILD_ROLE(Name) { ...uses args... return exit_code; }` defines one, StartChild runs it.
// The program's main() (child_main.cc) runs the role named on its command line instead of the
// tests. Roles talk to the test through files (see WaitForFile).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace testing_support {

using ChildRoleBody = std::function<int(const std::vector<std::string>& args)>;

// Registers a role under `name` (before main runs); true.
bool RegisterChildRole(const std::string& name, ChildRoleBody body);
// Runs the role of `argv` when it names one; false when the tests should run instead.
bool RunChildRole(int argc, char** argv, int* exit_code);

// Starts this test program in the role `name` with `args`.
std::unique_ptr<ChildProcess> StartChild(const std::string& name,
                                         const std::vector<std::string>& args);

// Creates an empty file (a signal to the other process).
void TouchFile(const std::string& path);
// Waits until `path` exists; false after `seconds`.
bool WaitForFile(const std::string& path, int seconds = 30);

}  // namespace testing_support

#define ZV_CHILD_ROLE(name)                                                             \
  static int ChildRole_##name(const std::vector<std::string>& args);                    \
  [[maybe_unused]] static const bool kChildRole_##name =                                \
      ::testing_support::RegisterChildRole(#name, ChildRole_##name);                    \
  static int ChildRole_##name([[maybe_unused]] const std::vector<std::string>& args)
