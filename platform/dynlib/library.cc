/*
 * Finds and owns one loaded module. Open joins the module directory with the platform's file name
 * and never throws; a failed load yields a Library with a null handle and the loader's error text.
 * The handle moves with the object, and Unload, run by the destructor and by move assignment
 * before taking another handle, releases it at most once.
 */
#include "platform/dynlib/library.h"

#include <filesystem>
#include <utility>

#include "platform/dynlib/loader.h"
#include "platform/progdir/program_dir.h"

namespace dynlib {
namespace {

std::string& DirectoryOverride() {
  static std::string directory;
  return directory;
}

}  // namespace

void SetModuleDirectory(std::string directory) { DirectoryOverride() = std::move(directory); }

std::string ModuleDirectory() {
  const std::string& directory = DirectoryOverride();
  return directory.empty() ? progdir::ProgramDirectory() : directory;
}

Library Library::Open(std::string_view name) {
  std::string path = (std::filesystem::path(ModuleDirectory()) / ModuleFileName(name)).string();
  std::string error;
  void* handle = LoadModule(path, &error);
  return Library(handle, std::move(path), std::move(error));
}

Library::Library(Library&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_)) {}

Library& Library::operator=(Library&& other) noexcept {
  // Without this check, self-assignment would unload the module and then take back the null
  // handle.
  if (this != &other) {
    Unload();
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
  }
  return *this;
}

Library::~Library() { Unload(); }

void Library::Unload() {
  if (handle_) UnloadModule(std::exchange(handle_, nullptr));
}

void* Library::Symbol(const char* name) const { return handle_ ? FindSymbol(handle_, name) : nullptr; }

}  // namespace dynlib
