/*
 * Wraps a RecordSpool so that its failures are reported through the callback instead of being
 * thrown. The constructor records whether an earlier run left records, Keep adds one and marks the
 * spool pending, and Replay hands the waiting records to the caller's append function. The
 * pending_ flag lets Replay skip the spool entirely when nothing is known to wait.
 */
#include "exchange/request_log.h"

#include <exception>
#include <stdexcept>

#include "lib/data/data_error.h"

namespace exchange {
namespace {

// The record as one line of the program's log: the table, then each field's name and value.
std::string RecordText(const data::SpooledRecord& record) {
  std::string text = record.table;
  for (const auto& [name, value] : record.fields) {
    text += " " + name + "=";
    // Dates go out as their Julian day number. Numbers use std::to_string's six decimals, so 12.5
    // becomes "12.500000".
    switch (value.type) {
      case xbase::ValueType::kCharacter:
        text += value.str;
        break;
      case xbase::ValueType::kDate:
        text += std::to_string(value.julian());
        break;
      case xbase::ValueType::kNumeric:
        text += std::to_string(value.num);
        break;
      case xbase::ValueType::kLogical:
        text += value.logical ? ".T." : ".F.";
        break;
    }
  }
  return text;
}

}  // namespace

RequestLog::RequestLog(std::string spool_path, Report report)
    : spool_(std::move(spool_path)), report_(std::move(report)) {
  try {
    // A spool that cannot be read counts as empty, so Replay leaves it alone until a Keep
    // succeeds.
    pending_ = spool_.Pending() > 0;
  } catch (const std::exception& e) {
    report_(std::string("The local spool of the logs cannot be read: ") + e.what());
    pending_ = false;
  }
}

bool RequestLog::Keep(const data::SpooledRecord& record) {
  try {
    spool_.Keep(record);
  } catch (const std::exception& e) {
    // Only the first failure in a row is reported. A successful Keep resets the flag, so a later
    // failure is reported again.
    if (!keep_failed_) {
      report_(std::string("A log record the tables could not take cannot be kept locally either, "
                          "and is lost: ") +
              e.what());
    }
    keep_failed_ = true;
    return false;
  }
  keep_failed_ = false;
  pending_ = true;
  return true;
}

size_t RequestLog::Replay(const std::function<void(const data::SpooledRecord&)>& append) {
  if (!pending_) return 0;
  bool storage_refused = false;
  size_t appended = 0;
  try {
    appended = spool_.Replay([&](const data::SpooledRecord& record) {
      try {
        append(record);
      } catch (const std::exception& e) {
        // A storage fault is rethrown so that the spool's replay stops at this record. Any other
        // error is reported, and the record is passed over.
        if (data::StorageFaultOf(e) != xbase::StorageFault::kNone) {
          storage_refused = true;
          throw;
        }
        report_(std::string("A kept log record cannot be appended (") + e.what() +
                "), and is passed over: " + RecordText(record));
      }
    });
  } catch (const std::exception& e) {
    // The spool itself cannot be read or marked: it stays as it is for the next time.
    report_(std::string("The local spool of the logs: ") + e.what());
    return appended;
  }
  // A storage refusal keeps the spool pending even when it counts no records, so the next Replay
  // tries again.
  pending_ = storage_refused || spool_.Pending() > 0;
  return appended;
}

}  // namespace exchange
