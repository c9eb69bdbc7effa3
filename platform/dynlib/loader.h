#pragma once
// The system's dynamic loader, one file per platform: the file name of a component, loading,
// looking up and unloading.

#include <string>
#include <string_view>

namespace dynlib {

// The file a component called `name` lives in: libNAME.so, or NAME.dll on Windows.
std::string ModuleFileName(std::string_view name);
// The loaded module, or nullptr with `*error` set.
void* LoadModule(const std::string& path, std::string* error);
void* FindSymbol(void* module, const char* name);
void UnloadModule(void* module);

}  // namespace dynlib
