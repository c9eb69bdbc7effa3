#pragma once
// Runs the program's message loop in a test until a condition holds.

#include <chrono>
#include <functional>
#include <optional>

#include "platform/win/types.h"

namespace testing_support {

// Dispatches the program's messages until `done` holds; false once `limit` of real time passed.
bool RunMessagesUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20));

// Lets the system do its own work (the toolkit's events; the loaded components' own windows)
// while dispatching no message of the program, until a message for the program is posted; that
// message, left in the queue. Nothing once `limit` of real time passed.
std::optional<win::Msg> WaitUntilQueued(std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace testing_support
