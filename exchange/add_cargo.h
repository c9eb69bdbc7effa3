#pragma once
// ADD_CARGO: posts one charge to a guest folio with its item details and its tax lines, opening
// the tables it needs for the length of the call.
//
// All lines of one posting share the folio's group and get consecutive numbers from the folio
// header, which stays locked from reading those counters until the posting is visible, so no
// other station can hand out the same numbers meanwhile. The counters are advanced before any
// line is written and the lines stay flagged deleted until all of them are written, so a process
// that dies part-way leaves a gap in the numbering, not a posting that merges into the next.
// A posting that fails part-way marks every record it wrote deleted, keeps the numbers it took
// and throws PostingFailed, which names the records it could not mark.

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "exchange/room_service_order.h"

namespace exchange {

struct CargoTax {
  std::string transaction;  // the transaction code the tax is posted under
  double amount = 0;        // in the charge's currency; 0 posts no line
};

class PostingFailed : public std::runtime_error {
 public:
  // A record the posting wrote and could not hide again.
  struct Record {
    std::string table;  // the table's name, as USE takes it
    uint32_t recno;
  };

  explicit PostingFailed(const std::string& what, std::vector<Record> unhidden = {})
      : std::runtime_error(what), unhidden_(std::move(unhidden)) {}

  // The records left as they were because the tables could not be reached: hide them once they
  // can, before anything else is posted.
  const std::vector<Record>& unhidden() const { return unhidden_; }

 private:
  std::vector<Record> unhidden_;
};

struct CargoResult {
  std::string folio;      // the folio's NUMERO; empty when no folio was found
  bool repeated = false;  // the order was on the folio already
};

// Posts `amount` (in `currency`) under `transaction` to the guest folio of the in-house stay of
// `room` in `reservation`, or to folio `folio` when that is not empty. Nothing is written when no
// folio is found, nor, with `skip_repeated_order`, when the folio holds a charge line of
// `transaction` with the same `document` and amount already (see ChargeOnFolio).
CargoResult ADD_CARGO(const std::string& currency, const std::string& business,
                      const std::string& room, const std::string& transaction,
                      const std::string& document, double amount, const std::string& reservation,
                      const std::vector<ItemLine>& item_lines, const std::array<CargoTax, 3>& taxes,
                      const std::string& folio, bool skip_repeated_order);

// Test seam: when set, called before each record the posting appends or changes, with the count
// of those done so far in this posting; a throw from it stands for a failed write.
void SetPostingWriteProbe(std::function<void(int writes_done)> probe);

}  // namespace exchange
