#pragma once
// Other programs, and copies of the test program itself, run as real processes.

#include <string>
#include <vector>

namespace testing_support {

struct ProgramRun {
  int status = -1;  // the exit code; -1 when the program could not start or did not exit normally
  std::string out;  // standard output (and standard error, when merged)
  std::string err;
};

// Runs `program` (a bare name is searched in PATH) with `args` (each one argument) and `input` on its standard input, and waits for
// it. With `merge_streams` both of its output streams go into `out`, in the order written.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input = {}, bool merge_streams = false);

// A program running beside the test; its output streams go to the test's own.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args);
  ~ChildProcess();  // waits for it
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return handle_ != 0; }
  // Its exit code once it has ended; -1 when it could not start or did not exit normally.
  int Wait();

 private:
  intptr_t handle_ = 0;
  int status_ = -1;
};

// The running test program's own executable.
std::string SelfPath();

}  // namespace testing_support
