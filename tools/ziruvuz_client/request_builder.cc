/*
 * Builds the XML body of a request from RequestFields. The root is a ZIRUVUZ element that holds a
 * login element with the username and password. Next comes an ACTIONS element with the action
 * name, the room and, depending on the action, the guest's names or the order number and one ITEM
 * per order line. BuildRequest hands the serialized element to FrameRequest together with the host
 * value. Children are added in the order the server reads them.
 */
#include "tools/ziruvuz_client/request_builder.h"

#include <memory>

#include "exchange/xml/xml_node.h"
#include "tools/ziruvuz_client/request_frame.h"

namespace zvclient {
namespace {

using exchange::TXmlNode;

// The element label has no effect on what is written.
constexpr std::string_view kLabel = "REQUEST";

void AddText(TXmlNode& parent, std::string name, std::string text) {
  parent.AddBelow(TXmlNode::New(kLabel, std::move(name), {}, std::move(text)));
}

// These are the exact action names the request carries; the empty fallback is reached only for a
// value outside the enum.
const char* ActionText(RequestAction action) {
  switch (action) {
    case RequestAction::kGetInfo:
      return "GETINFO";
    case RequestAction::kStatement:
      return "GETSTATEMENT";
    case RequestAction::kRoomService:
      return "ROOM SERVICE";
  }
  return "";
}

void AddItem(TXmlNode& actions, const OrderItem& item) {
  TXmlNode* node = actions.AddBelow(TXmlNode::New(kLabel, "ITEM"));
  // The server reads the children in this order, each from the one before onwards.
  AddText(*node, "Code", item.code);
  AddText(*node, "Descrip", item.descrip);
  AddText(*node, "Quantity", item.quantity);
  AddText(*node, "Price", item.price);
  AddText(*node, "Tax1", item.tax1);
  AddText(*node, "Tax2", item.tax2);
  AddText(*node, "Tax3", item.tax3);
}

}  // namespace

// Children are serialized in the order they are added below.
std::string BuildZiruvuzElement(const RequestFields& fields) {
  std::unique_ptr<TXmlNode> ziruvuz = TXmlNode::New(kLabel, "ZIRUVUZ");
  TXmlNode* login = ziruvuz->AddBelow(TXmlNode::New(kLabel, "login"));
  AddText(*login, "username", fields.user);
  AddText(*login, "password", fields.password);

  TXmlNode* actions = ziruvuz->AddBelow(TXmlNode::New(kLabel, "ACTIONS"));
  AddText(*actions, "Action", ActionText(fields.action));
  // The server sees Ordernumber only when it comes after Room.
  AddText(*actions, "Room", fields.room);
  switch (fields.action) {
    case RequestAction::kGetInfo:
      AddText(*actions, "FirstName", fields.first_name);
      AddText(*actions, "LastName", fields.last_name);
      break;
    case RequestAction::kStatement:
      break;
    case RequestAction::kRoomService:
      // Written only when --order was given; it must follow Room for the server to see it.
      if (fields.order_number) AddText(*actions, "Ordernumber", *fields.order_number);
      for (const OrderItem& item : fields.items) AddItem(*actions, item);
      break;
  }
  return ziruvuz->ToString();
}

std::string BuildRequest(const RequestFields& fields, std::string_view host) {
  return FrameRequest(host, BuildZiruvuzElement(fields));
}

}  // namespace zvclient
