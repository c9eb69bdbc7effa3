// The executable, user and computer on POSIX systems.
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/progdir/program_dir.h"
#include "platform/progdir/program_dir_os.h"

namespace progdir {

std::string ExecutableDirectory() {
  std::error_code error;
  // Reading the /proc link works on Linux; where it fails, "." is returned.
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : executable.parent_path().string();
}

std::string UserName() {
  // The name is copied at once into the returned string, since getpwuid's entry may be reused.
  if (const struct passwd* entry = ::getpwuid(::geteuid())) return entry->pw_name;
  return "";
}

std::string ComputerName() {
  char name[256] = {};
  // Passing one byte less than the buffer keeps a final zero, so a cut-short name still ends.
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

}  // namespace progdir
