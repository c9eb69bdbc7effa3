#pragma once
// How the actions find the stay in house in a room: tag DET_RS30 of DET_RES2, keyed by business
// code, the in-house state and the room code.

#include <string>
#include <string_view>

namespace exchange {

// The DET_RS30 key of the in-house stay of `room_code` (already padded or cut to
// schema::kRoomWidth).
inline std::string InHouseStayKey(std::string_view business, std::string_view room_code) {
  // "1" is the in-house state of a stay, as the key holds it.
  return std::string(business) + "1" + std::string(room_code);
}

}  // namespace exchange
