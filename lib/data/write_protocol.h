#pragma once
// The one way the program writes a record:
//   RecordEdit edit = RecordEdit::NewRecord(table);   (or position, then CurrentRecord(table))
//   assign the fields through the handle;
//   edit.Commit();   // writes the record and its index keys, releases the lock
// A refused append or lock is retried every 100 ms without limit (a busy wait); after 5 s every
// further refusal shows "El dato se encuentra bloqueado: " + alias (and, for the server engine,
// "/" + the record number right-aligned in 10), caption "Alerta". Under a bounded wait policy
// (wait_policy.h) the wait gives up instead with data::WaitAbandoned, and nothing is appended or
// locked.
//
// Every function here acts on the table handle it is given and reaches its cursor through it on
// every try: an alert box runs a message loop, which can run other work of the program before the
// wait goes on; should that work close the handle, the wait fails with "no table in use" rather
// than touch whatever table opens next in the same area number.

#include "lib/data/wtable.h"

namespace data {

// Appends a blank record to `table` and leaves its cursor on it, holding its lock.
void AddNewRecord(WDBTable& table);
// Locks the record `table` stands on (other record locks of its cursor are released).
void LockForModify(WDBTable& table);
// Writes the changed record and its index keys and releases the locks of `table`'s cursor.
void UnlockForModify(WDBTable& table);

// One record of a table held under its lock from construction to Commit(). `table` must outlive
// the edit. An edit dropped without Commit() (an error left the scope) still releases the lock:
// what was assigned is written, as the engine writes a record when its lock goes, so the index
// keeps up with the file; the error goes on to whoever handles it.
class RecordEdit {
 public:
  // Appends a blank record to `table` and holds it.
  static RecordEdit NewRecord(WDBTable& table);
  // NewRecord, with the record flagged deleted from its first write: a writer that reveals its
  // records once they are complete never shows a half-written one, whatever fails in between.
  static RecordEdit NewHiddenRecord(WDBTable& table);
  // Locks the record `table` stands on.
  static RecordEdit CurrentRecord(WDBTable& table);

  RecordEdit(RecordEdit&& other) noexcept;
  RecordEdit& operator=(RecordEdit&&) = delete;
  ~RecordEdit();

  // Writes the record and its index keys and releases the lock. A failed write is reported and
  // the lock is still released when the edit goes.
  void Commit();

 private:
  // `release_name` names the release in error reports.
  RecordEdit(WDBTable& table, const char* release_name)
      : table_(&table), release_name_(release_name) {}

  WDBTable* table_;
  bool held_ = true;
  const char* release_name_;
};

// Sets or clears the deleted flag of record `recno` of `table` under its lock; a record that
// has the flag as asked already is not written again. Leaves the cursor on the record.
void SetDeleted(WDBTable& table, uint32_t recno, bool deleted);

}  // namespace data
