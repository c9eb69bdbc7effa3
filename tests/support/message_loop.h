#pragma once
// Runs the program's message loop in a test until a condition holds.

#include <chrono>
#include <functional>

namespace testing_support {

// Dispatches the program's messages until `done` holds; false once `limit` of real time passed.
bool RunMessagesUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace testing_support
