#include "exchange/login.h"

#include "exchange/request_arguments.h"
#include "exchange/xml/xml_iterator.h"
#include "lib/data/schema/key_widths.h"
#include "lib/data/text_fields.h"

namespace exchange {

namespace {
// Only the first characters of the user name and of the password count, as many as a user name
// has.
constexpr int kCredentialWidth = schema::kInterfaceUserWidth;
}  // namespace

std::optional<std::string> LoginError(ExchangeTables& tables, const TXmlNode& login) {
  // One iterator for both, so a password before the user name is not seen.
  TXmlIteratorScan scan(login);
  const TXmlNode* username = scan.Find("username");
  const TXmlNode* password = username ? scan.Find("password") : nullptr;
  if (!username || !password) return "No username or password";
  if (HasNoText(*username) || HasNoText(*password)) return "username or password: empty";

  const std::string user = data::PadCut(RequestText(*username), kCredentialWidth);
  if (!tables.U_DIZU->Seek(tables.Negocio + user)) return kBadUser;
  const std::string stored = data::PadCut(tables.U_DIZU->FieldGet("PASS").str, kCredentialWidth);
  if (stored != data::PadCut(RequestText(*password), kCredentialWidth)) return kBadUser;
  return std::nullopt;
}

}  // namespace exchange
