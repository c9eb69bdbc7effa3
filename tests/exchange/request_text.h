#pragma once
// Request texts as a peer sends them, for tests.

#include <regex>
#include <string>

#include "tools/ziruvuz_client/request_frame.h"

namespace testing_support {

// Builds a request as a peer sends it: an HTTP-style header, then the SOAP envelope with
// ZIRUVUZ holding `inside`, unchanged.
inline std::string Envelope(const std::string& inside) {
  return zvclient::FrameRequest("127.0.0.1", "<ZIRUVUZ>" + inside + "</ZIRUVUZ>");
}

inline std::string Login(const std::string& user, const std::string& password) {
  return "<login><username>" + user + "</username><password>" + password + "</password></login>";
}

// The text as it is logged and shown: `password` (the demo's unless given) masked.
inline std::string WithPasswordMasked(std::string text, const std::string& password = "ZV-2024") {
  const std::string clear = "<password>" + password + "</password>";
  for (size_t at; (at = text.find(clear)) != std::string::npos;) {
    text.replace(at, clear.size(), "<password>********</password>");
  }
  return text;
}

// A posting's statement line carries the moment it was posted ("dd/mm/yy hh:mm:ss"), which
// differs between two runs; this masks it so that the rest can be compared byte for byte.
inline std::string WithoutPostingTimes(const std::string& reply) {
  static const std::regex kMoment(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)");
  return std::regex_replace(reply, kMoment, "dd/mm/yy hh:mm:ss");
}

// The body of a reply, between the SOAP body tags.
inline std::string BodyOf(const std::string& reply) {
  const std::string open = "<soap:Body>\r\n";
  const size_t start = reply.find(open);
  const size_t end = reply.find("</soap:Body>");
  if (start == std::string::npos || end == std::string::npos) return "no body in: " + reply;
  return reply.substr(start + open.size(), end - start - open.size());
}

// The demo guest of room 101, asked for as the hotel stores the names.
inline const std::string kGetInfo101 =
    "<ACTIONS><Action>GETINFO</Action><Room>101</Room><FirstName>Jos\xE9</FirstName>"
    "<LastName>Mu\xF1oz</LastName></ACTIONS>";

}  // namespace testing_support
