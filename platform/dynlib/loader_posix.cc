// Components through dlopen.
#include <dlfcn.h>

#include "platform/dynlib/loader.h"

namespace dynlib {

std::string ModuleFileName(std::string_view name) { return "lib" + std::string(name) + ".so"; }

void* LoadModule(const std::string& path, std::string* error) {
  // RTLD_NOW resolves every symbol at load, so a missing dependency fails here, not at first call;
  // RTLD_LOCAL keeps the module's symbols out of other modules' lookups.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    // dlerror can return null, leaving the error empty.
    const char* text = ::dlerror();
    *error = text ? text : "";
  }
  return module;
}

void* FindSymbol(void* module, const char* name) { return ::dlsym(module, name); }

void UnloadModule(void* module) { ::dlclose(module); }

}  // namespace dynlib
