#pragma once
// The local spool of the request log: the LOG_XML and ERROR records that the tables cannot take
// while they are unreachable or their disk is full are kept in order in a file beside the program,
// which outlives the program, and appended to their tables once they take writes again; so are
// the records a failed posting could not hide again, which are hidden then. While records wait
// there, new ones join them, so that each table gets its records in order.

#include <cstddef>
#include <functional>
#include <string>

#include "lib/data/record_spool.h"

namespace exchange {

class RequestLog {
 public:
  // Says what goes wrong with the spool itself, for the program's log and the Event Log.
  using Report = std::function<void(const std::string& line)>;

  // Keeps its records in `spool_path`; records left there by an earlier run wait for Replay.
  RequestLog(std::string spool_path, Report report);

  // Whether records wait in the spool.
  bool pending() const { return pending_; }
  // Adds `record` to the spool; false when the spool cannot be written either (the local disk
  // full): the record is lost, which the program's log and the Event Log say once until a record
  // can be kept again.
  bool Keep(const data::SpooledRecord& record);
  // Appends the waiting records, oldest first, through `append`; stops at the first the storage
  // refuses (unreachable or full), which waits for the next time with those after it. A record
  // its table refuses for another reason (a missing field, a damaged table) could never be
  // appended: its text goes to the program's log and it is passed over. How many were appended.
  size_t Replay(const std::function<void(const data::SpooledRecord&)>& append);

 private:
  data::RecordSpool spool_;
  Report report_;
  bool pending_;
  bool keep_failed_ = false;
};

}  // namespace exchange
