#include <windows.h>

#include <cstdlib>

#include "tests/support/environment.h"

namespace testing_support {

void SetEnvironment(const std::string& name, const std::string& value, bool overwrite) {
  if (!overwrite && std::getenv(name.c_str())) return;
  _putenv_s(name.c_str(), value.c_str());
}

// An empty value removes the variable.
void UnsetEnvironment(const std::string& name) { _putenv_s(name.c_str(), ""); }

// Wine's ntdll exports its version; Windows' does not.
bool RunsUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace testing_support
