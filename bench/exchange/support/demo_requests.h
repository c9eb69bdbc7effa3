#pragma once
// Valid requests for the demo database (room 101's guest), as a peer frames them, for the load
// tools; and what a reply to each must hold to count as answered.

#include <string>

namespace bench_support {

enum class DemoAction { kGetInfo, kRoomService, kStatement };

// GETINFO of room 101 with its guest's names.
const std::string& DemoGetInfoRequest();
// ROOM SERVICE of one item to room 101's folio under `order_number` (at most 15 characters, or
// the server cuts it and orders may be taken for repeats of each other).
std::string DemoRoomServiceRequest(const std::string& order_number);
// The GETINFO of room 101 by the interface user with a wrong password ("Bad User").
const std::string& DemoWrongPasswordRequest();
// GETSTATEMENT of room 101.
const std::string& DemoStatementRequest();

// A text that the reply to the action's demo request holds when it was carried out.
const char* DemoReplyMark(DemoAction action);

}  // namespace bench_support
