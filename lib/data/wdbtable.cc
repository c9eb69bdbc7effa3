// The cursor operations of a table handle, each on the handle's own cursor.
#include <utility>

#include "lib/data/data_error.h"
#include "lib/data/work_areas.h"
#include "lib/data/wtable.h"
#include "platform/xbase/error.h"

namespace data {
namespace {

// Runs `operation` on the cursor of `table`; engine failures, and a closed table, become
// DataError, offered to the error handler, which may have the operation run again.
template <typename Operation>
auto OnCursor(WTable& table, const char* name, Operation&& operation) {
  // Each try looks the work area up anew through OpenArea, so a table closed meanwhile raises the
  // no-table DataError inside the retry instead of using a stale cursor. The lambda's return type
  // becomes the wrapper's return type.
  return RunOfferingRetry([&] {
    WorkArea& work_area = table.OpenArea();
    try {
      return operation(*work_area.cursor);
    } catch (const xbase::Error& e) {
      // `name` is the operation named in the error report. Only engine errors are converted here;
      // any other exception passes through unchanged.
      throw FromEngineError(e, work_area.driver, name);
    }
  });
}

}  // namespace

bool WDBTable::Append() {
  // Returns the cursor's answer, so a refused append is false rather than an error. The append
  // that waits and alerts is AddNewRecord in the write protocol.
  return OnCursor(*this, "Append", [](xbase::Cursor& c) { return c.Append(); });
}

void WDBTable::Commit() {
  OnCursor(*this, "Commit", [](xbase::Cursor& c) { c.Commit(); });
}

std::vector<xbase::FieldInfo> WDBTable::DBStruct() {
  return OnCursor(*this, "DBStruct", [](xbase::Cursor& c) { return c.fields(); });
}

void WDBTable::Delete() {
  OnCursor(*this, "Delete", [](xbase::Cursor& c) { c.Delete(); });
}

bool WDBTable::Deleted() {
  return OnCursor(*this, "Deleted", [](xbase::Cursor& c) { return c.Deleted(); });
}

bool WDBTable::Eof() {
  return OnCursor(*this, "EOF", [](xbase::Cursor& c) { return c.Eof(); });
}

bool WDBTable::Bof() {
  return OnCursor(*this, "BOF", [](xbase::Cursor& c) { return c.Bof(); });
}

int WDBTable::FCount() {
  return OnCursor(*this, "FCount", [](xbase::Cursor& c) { return c.FieldCount(); });
}

xbase::Value WDBTable::FieldGet(int field) {
  // Field numbers here count from 1, while the cursor counts from 0, so field 1 reads cursor field
  // 0.
  return OnCursor(*this, "FieldGet", [&](xbase::Cursor& c) { return c.Get(field - 1); });
}

xbase::Value WDBTable::FieldGet(std::string_view name) {
  return OnCursor(*this, "FieldGet", [&](xbase::Cursor& c) { return c.Get(name); });
}

std::string WDBTable::FieldName(int field) {
  return OnCursor(*this, "FieldName", [&](xbase::Cursor& c) {
    // A number out of range, including 0 and negative numbers, gives an empty name instead of an
    // error.
    return field >= 1 && field <= c.FieldCount() ? c.fields()[field - 1].name : std::string();
  });
}

int WDBTable::FieldPos(std::string_view name) {
  // Shifts the cursor's 0-based index to the 1-based numbering that FieldGet and FieldPut take.
  return OnCursor(*this, "FieldPos", [&](xbase::Cursor& c) { return c.FieldIndex(name) + 1; });
}

void WDBTable::FieldPut(int field, const xbase::Value& value) {
  OnCursor(*this, "FieldPut", [&](xbase::Cursor& c) { c.Put(field - 1, value); });
}

void WDBTable::FieldPut(std::string_view name, const xbase::Value& value) {
  OnCursor(*this, "FieldPut", [&](xbase::Cursor& c) { c.Put(name, value); });
}

bool WDBTable::FLock() {
  // A refused file lock comes back as false with no retry.
  return OnCursor(*this, "FLock", [](xbase::Cursor& c) { return c.FLock(); });
}

bool WDBTable::Found() {
  return OnCursor(*this, "Found", [](xbase::Cursor& c) { return c.Found(); });
}

void WDBTable::GoBottom() {
  OnCursor(*this, "GoBottom", [](xbase::Cursor& c) { c.GoBottom(); });
}

void WDBTable::GoTo(uint32_t recno) {
  OnCursor(*this, "GoTo", [&](xbase::Cursor& c) { c.GoTo(recno); });
}

void WDBTable::GoTop() {
  OnCursor(*this, "GoTop", [](xbase::Cursor& c) { c.GoTop(); });
}

// Gives the same count as RecCount, reported under RecCount's operation name.
uint32_t WDBTable::LastRec() { return RecCount(); }

uint32_t WDBTable::RecCount() {
  return OnCursor(*this, "RecCount", [](xbase::Cursor& c) { return c.RecCount(); });
}

uint32_t WDBTable::RecNo() {
  return OnCursor(*this, "RecNo", [](xbase::Cursor& c) { return c.RecNo(); });
}

// Setting the record number is a GoTo, and its errors are reported under the name GoTo.
void WDBTable::RecNo(uint32_t recno) { GoTo(recno); }

void WDBTable::Recall() {
  OnCursor(*this, "Recall", [](xbase::Cursor& c) { c.Recall(); });
}

bool WDBTable::RLock() {
  // A refused record lock comes back as false with no retry; LockForModify is the form that waits.
  return OnCursor(*this, "RLock", [](xbase::Cursor& c) { return c.RLock(); });
}

bool WDBTable::Seek(const xbase::Value& key, bool soft) {
  return OnCursor(*this, "Seek", [&](xbase::Cursor& c) { return c.Seek(key, soft); });
}

bool WDBTable::Seek(const xbase::Value& key, const xbase::Value& second) {
  // Only a logical second argument that is true makes the seek soft; any other type or value seeks
  // exactly.
  return Seek(key, second.type == xbase::ValueType::kLogical && second.logical);
}

bool WDBTable::Seek(const std::string& key, bool soft) {
  return Seek(xbase::Value::Character(key), soft);
}

bool WDBTable::Seek(const std::string& key, const xbase::Value& second) {
  return Seek(xbase::Value::Character(key), second);
}

void WDBTable::SetOrder(std::string_view tag) {
  OnCursor(*this, "SetOrder", [&](xbase::Cursor& c) { c.SetOrder(tag); });
}

void WDBTable::Skip(int64_t n) {
  // A negative `n` moves toward the top.
  OnCursor(*this, "Skip", [&](xbase::Cursor& c) { c.Skip(n); });
}

size_t WDBTable::ReadRun(std::string_view key_prefix, size_t max_records,
                         std::vector<xbase::RunRecord>& out) {
  // Failures of the run read are reported under the operation name Skip.
  return OnCursor(*this, "Skip",
                  [&](xbase::Cursor& c) { return c.ReadRun(key_prefix, max_records, out); });
}

void WDBTable::Unlock() {
  OnCursor(*this, "Unlock", [](xbase::Cursor& c) { c.Unlock(); });
}

}  // namespace data
