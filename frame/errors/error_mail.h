#pragma once
// Mailing an error straight away through the mail component "see32mt", which is loaded for the
// mail and unloaded after it. When the component cannot be loaded or the server refuses the
// connection, a message says so and no mail goes out.

#include <string>

namespace frame {

// Sends `body` (HTML) with `subject` to XEMAILDEST, from XEMAILNAME <XEMAILADDR>, through
// XEMAILHOST (port XEMAIL_SMTP_PORT when set and not 0, else 25; with XEMAIL_AU and XEMAIL_AP
// when XEMAILAUTH is 1). The password goes only over TLS unless [Mail] AllowPlainLogin=1 in
// ziruvuz.ini; a server without TLS then gets no mail and a message says why.
void MailError(const std::string& subject, const std::string& body);

// Mails `notice`, a change of the program's state that concerns whoever looks after it (its
// tables unreachable), under the error mails' subject and header, when errors are mailed
// directly; nothing otherwise (queued in a table, it would wait for the very tables that fail).
void MailNotice(const std::string& notice);

// How long the component may wait to connect and to transfer (10 s each unless changed).
void SetMailTimeouts(int connect_ms, int transfer_ms);

}  // namespace frame
