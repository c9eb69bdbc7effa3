// Processes through posix_spawn.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

// The current environment, handed unchanged to every spawned program.
extern char** environ;

namespace testing_support {
namespace {

// `program` without a slash is searched in PATH.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            posix_spawn_file_actions_t* actions) {
  // argv[0] is the program as given; the strings stay owned by `program` and `args`, which outlive
  // the spawn call.
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Returns 0 when spawning fails; no child has pid 0, so callers read 0 as not started.
  return ::posix_spawnp(&pid, program.c_str(), actions, nullptr, argv.data(), environ) == 0 ? pid
                                                                                            : 0;
}

int WaitForExit(pid_t pid) {
  int status = 0;
  // A wait interrupted by a signal is retried; a child ended by a signal gives -1.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input, bool merge_streams) {
  TempDir io;
  const std::string in_path = io.File("in"), out_path = io.File("out"), err_path = io.File("err");
  // Output goes to files rather than pipes, so a program that writes a lot never blocks on a full
  // pipe; the temporary stream is flushed and closed before the spawn.
  std::ofstream(in_path, std::ios::binary) << input;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // File actions run in order, so dup2 copies the already opened out file onto descriptor 2.
  if (merge_streams) {
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  ProgramRun run;
  if (const pid_t pid = Spawn(program, args, &actions)) run.status = WaitForExit(pid);
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadFileBytes(out_path);
  run.err = ReadFileBytes(err_path);
  return run;
}

// Null file actions leave the child on the test's own descriptors.
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args)
    : handle_(Spawn(program, args, nullptr)) {}

ChildProcess::~ChildProcess() { Wait(); }

// handle_ is cleared after the first wait, so later calls and the destructor return the stored
// status.
int ChildProcess::Wait() {
  if (handle_) status_ = WaitForExit(static_cast<pid_t>(handle_));
  handle_ = 0;
  return status_;
}

// /proc/self/exe is a Linux link to the running executable.
std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

}  // namespace testing_support
