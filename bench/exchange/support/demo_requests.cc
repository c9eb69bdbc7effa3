/*
 * Builds the demo requests with the client tool's request builder, all for room 101 with the user,
 * password and loopback host that Room101 fills in. The fixed requests are built once, on first
 * call, and kept in function statics. The room service request is built anew on each call, so
 * every call can carry its own order number. DemoReplyMark gives the text that a carried-out reply
 * contains.
 */
#include "bench/exchange/support/demo_requests.h"

#include "tools/ziruvuz_client/request_builder.h"

namespace bench_support {
namespace {

constexpr char kHost[] = "127.0.0.1";

zvclient::RequestFields Room101(zvclient::RequestAction action) {
  zvclient::RequestFields fields;
  fields.action = action;
  fields.user = "ZIRUVUZ";
  fields.password = "ZV-2024";
  fields.room = "101";
  return fields;
}

}  // namespace

const std::string& DemoGetInfoRequest() {
  static const std::string request = [] {
    zvclient::RequestFields fields = Room101(zvclient::RequestAction::kGetInfo);
    fields.first_name = "Jos\xE9";  // the hotel's bytes (Windows-1252)
    fields.last_name = "Mu\xF1oz";
    return zvclient::BuildRequest(fields, kHost);
  }();
  return request;
}

const std::string& DemoWrongPasswordRequest() {
  static const std::string request = [] {
    zvclient::RequestFields fields = Room101(zvclient::RequestAction::kGetInfo);
    // Only the password set by Room101 is replaced, so this request differs from a valid GETINFO
    // in that field and in the names.
    fields.password = "guess";
    fields.first_name = "A";
    fields.last_name = "B";
    return zvclient::BuildRequest(fields, kHost);
  }();
  return request;
}

std::string DemoRoomServiceRequest(const std::string& order_number) {
  zvclient::RequestFields fields = Room101(zvclient::RequestAction::kRoomService);
  fields.order_number = order_number;
  fields.items = {{"CAF", "Cafe", "2", "10.00", "13", "10", "0"}};
  return zvclient::BuildRequest(fields, kHost);
}

const std::string& DemoStatementRequest() {
  static const std::string request =
      zvclient::BuildRequest(Room101(zvclient::RequestAction::kStatement), kHost);
  return request;
}

const char* DemoReplyMark(DemoAction action) {
  switch (action) {
    case DemoAction::kGetInfo:
      return "<Room>101</Room>";
    case DemoAction::kRoomService:
      return "<MESSAGE>Success</MESSAGE>";
    case DemoAction::kStatement:
      // Statement breaks out of the switch to the closing tag returned below it, which also
      // answers any value outside the three cases.
      break;
  }
  return "</STATEMENT>";
}

}  // namespace bench_support
