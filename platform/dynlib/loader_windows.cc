// Components through LoadLibraryW. The error text names the file, as dlerror does.
#include <windows.h>

#include "platform/dynlib/loader.h"
#include "platform/folders/windows_text.h"

namespace dynlib {

std::string ModuleFileName(std::string_view name) { return std::string(name) + ".dll"; }

void* LoadModule(const std::string& path, std::string* error) {
  // No "cannot find the module" box from the system: the caller reports the failure itself.
  const UINT previous_mode = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = ::LoadLibraryExW(folders::WidePath(path).c_str(), nullptr,
                                    LOAD_WITH_ALTERED_SEARCH_PATH);
  const DWORD code = ::GetLastError();
  ::SetErrorMode(previous_mode);
  if (!module) *error = path + ": " + folders::SystemErrorText(code);
  return reinterpret_cast<void*>(module);
}

void* FindSymbol(void* module, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module), name));
}

void UnloadModule(void* module) { ::FreeLibrary(static_cast<HMODULE>(module)); }

}  // namespace dynlib
