/*
 * Gives the program directory: the one set by SetProgramDirectory when it is non-empty, else the
 * executable's. Setting "" brings back the executable's.
 */
#include "platform/progdir/program_dir.h"

#include <utility>

#include "platform/progdir/program_dir_os.h"

namespace progdir {
namespace {

std::string& DirectoryOverride() {
  static std::string directory;
  return directory;
}

}  // namespace

std::string ProgramDirectory() {
  if (!DirectoryOverride().empty()) return DirectoryOverride();
  return ExecutableDirectory();
}

void SetProgramDirectory(std::string directory) { DirectoryOverride() = std::move(directory); }

}  // namespace progdir
