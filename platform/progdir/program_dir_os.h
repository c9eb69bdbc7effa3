#pragma once
// What the program directory asks of the operating system; one file per platform answers.

#include <string>

namespace progdir {

// The directory of the running executable; "." when the system does not say.
std::string ExecutableDirectory();

}  // namespace progdir
