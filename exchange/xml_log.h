#pragma once
// The request and reply log: one LOG_XML record per complete request and per reply.

#include <string>

#include "exchange/exchange_context.h"

namespace exchange {

// Where a log record went.
enum class Logged {
  kInTable,     // appended to LOG_XML
  kNotInTable,  // kept in the request log's spool (or lost, when that could not be written either)
};

// Appends a record with `text` as INFO and the current date and time, under the record lock
// every station honours. With a request log in the context, the record goes to its spool
// instead when the tables are unavailable, when records wait there already (they keep their
// order), or when the table cannot be reached or written for lack of space. Any other failure is
// raised.
Logged LogXml(const ExchangeContext& context, const std::string& text);

}  // namespace exchange
