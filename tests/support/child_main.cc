// main() for test programs with child roles: a role when the command line names one, else the
// tests.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "tests/support/child_role.h"

namespace testing_support {
namespace {

// The flag that makes the program run a role; the role's name must follow it as the second
// argument, and any arguments after that are handed to the role.
constexpr char kRoleFlag[] = "--child-role";

// A function-local static is built on first use, so the ZV_CHILD_ROLE registrations that run as
// static initialisers in other files find the map ready, whatever the order of initialisation.
std::map<std::string, ChildRoleBody>& Roles() {
  static std::map<std::string, ChildRoleBody> roles;
  return roles;
}

}  // namespace

// A later registration under the same name replaces the earlier one. The bool return lets the
// macro make the call from a static initialiser.
bool RegisterChildRole(const std::string& name, ChildRoleBody body) {
  Roles()[name] = std::move(body);
  return true;
}

bool RunChildRole(int argc, char** argv, int* exit_code) {
  // Fewer than three arguments, or a first argument other than the flag, means a normal test run.
  if (argc < 3 || std::string(argv[1]) != kRoleFlag) return false;
  const auto role = Roles().find(argv[2]);
  // An unknown role still counts as handled and exits with 2, so a child started under a wrong
  // name never runs the tests.
  if (role == Roles().end()) {
    std::fprintf(stderr, "no child role %s\n", argv[2]);
    *exit_code = 2;
    return true;
  }
  // A role that throws exits with 1 after printing the exception's message.
  try {
    *exit_code = role->second(std::vector<std::string>(argv + 3, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "child %s: %s\n", argv[2], e.what());
    *exit_code = 1;
  }
  std::fflush(nullptr);
  return true;
}

std::unique_ptr<ChildProcess> StartChild(const std::string& name,
                                         const std::vector<std::string>& args) {
  std::vector<std::string> line = {kRoleFlag, name};
  line.insert(line.end(), args.begin(), args.end());
  return std::make_unique<ChildProcess>(SelfPath(), line);
}

// Opening the stream creates the file, or empties one that exists, and the temporary closes it at
// once.
void TouchFile(const std::string& path) { std::ofstream(path, std::ios::binary); }

// Polls every 2 ms. The deadline is checked only while the file is absent, so a file already there
// returns true even with zero seconds.
bool WaitForFile(const std::string& path, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace testing_support

int main(int argc, char** argv) {
  int exit_code = 0;
  if (testing_support::RunChildRole(argc, argv, &exit_code)) return exit_code;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
