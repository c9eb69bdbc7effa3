#pragma once
// Environment variables of this test process, the same way on every system.

#include <string>

namespace testing_support {

// Sets `name` to `value` unless it is set already and `overwrite` is false.
void SetEnvironment(const std::string& name, const std::string& value, bool overwrite = true);
void UnsetEnvironment(const std::string& name);

// True when this is a Windows program running under Wine, whose Schannel checks no server
// certificate (it completes a handshake with a certificate no authority signed).
bool RunsUnderWine();

}  // namespace testing_support
