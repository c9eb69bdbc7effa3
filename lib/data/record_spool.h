#pragma once
// A local file that keeps the records the program could not write while the hotel's tables were
// unreachable (their file server restarting), until they can be written: nothing meant for the
// request log or the error log is lost meanwhile.
//
// Each record is written whole and on the disk before Keep returns; a record left torn by a
// process that died while writing it, or damaged later, is skipped and never stops the others.
// Replay marks every record it has written at once, in a companion file (the spool's name +
// ".replayed"), so a replay cut short goes on where it stopped.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/xbase/value.h"

namespace data {

class WDBTable;

// One record kept for a table that could not be written: the table's name and the values of its
// fields, in the order to put them.
struct SpooledRecord {
  std::string table;  // the table's name as USE takes it, e.g. "LOG_XML", "ERROR"
  std::vector<std::pair<std::string, xbase::Value>> fields;

  friend bool operator==(const SpooledRecord&, const SpooledRecord&) = default;
};

class RecordSpool {
 public:
  explicit RecordSpool(std::string path);  // e.g. <program dir>/ziruvuz.spool

  // Adds `record` at the end of the file and hands it to the disk before returning. Throws
  // std::runtime_error naming the file and the system's reason when it cannot (local disk full,
  // no rights).
  void Keep(const SpooledRecord& record);
  // Records kept and not replayed yet (reads the file; 0 without one).
  size_t Pending() const;
  // Hands every record not replayed yet to `append`, oldest first. `append` writes it to its table
  // and throws when it cannot: replay then stops there, and that record and the later ones stay
  // for the next Replay (the error is not passed on: unreachable tables are what the spool is
  // for). Returns how many were replayed. Each record is marked replayed on the disk as soon as
  // `append` returns, so only a record whose append was in progress when the process died can be
  // replayed twice. Once all are replayed the spool's files are removed; records kept while the
  // replay ran (an append that failed and had its error logged) stay for the next Replay.
  // Throws std::runtime_error when the spool cannot be read or a record cannot be marked.
  size_t Replay(const std::function<void(const SpooledRecord&)>& append);

 private:
  // The spool's bytes; nullopt without a file.
  std::optional<std::string> ReadSpool() const;
  // How many of the spool's records were replayed.
  size_t Replayed() const;
  void RemoveFiles();

  std::string path_;
  std::string replayed_path_;
};

// Puts the record's fields into the record `table` holds under the write protocol, in their order.
void PutFields(WDBTable& table, const SpooledRecord& record);

// A record to hide (its deleted flag set) in `table` once the tables can be reached: one that a
// posting failing with them could not hide itself.
SpooledRecord HideRecord(const std::string& table, uint32_t recno);

// Writes `record` to its table in the program's BASES folder: opens it with USE(record.table),
// appends a new record under the write protocol with the record's fields and commits, or for a
// HideRecord hides the record it names; then closes the table. Throws what the data layer throws.
void ApplyToTable(const SpooledRecord& record);

}  // namespace data
