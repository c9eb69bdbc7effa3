#pragma once
// Table handles: `USE` opens a table of the hotel database in the lowest free work area and
// returns its handle, which owns that area's cursor; `KILLTABLA` closes it. Nothing selects a
// "current" table: every operation names its handle. Every table is opened with deleted records
// hidden. A blocked open (another station holds the file in a way that forbids sharing) is retried
// every 100 ms without limit, with the alert "No se puede abrir archivo: " + path after 5 s. Other
// failures (missing file, missing tag, a field the program needs missing from the table) are raised
// as DataError, offered first to the error handler, which may have the open run again.
//
// Threads: the program's window thread only (work areas are numbered process-wide, unlocked).
// Re-entrancy: a wait for a lock or an open can show an alert, whose message loop runs other work
// of the program, which may open, use and close other handles (and even close this one: the
// waiting call then fails with "no table in use"). Ownership: a handle owns its work area and
// cursor; KILLTABLA, CloseAllAreas or the handle's destruction close it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/data/work_areas.h"
#include "platform/xbase/cursor.h"
#include "platform/xbase/field.h"
#include "platform/xbase/value.h"

namespace data {

class WTable {
 public:
  std::string Alias;  // the work area's alias (see AliasFor)
  std::string Name;   // file name without folder or extension, upper case
  std::string RDD;    // the driver the open used

  WTable() = default;
  virtual ~WTable();  // closes the table if the handle is still open
  WTable(const WTable&) = delete;
  WTable& operator=(const WTable&) = delete;

  // Closes the table; later calls do nothing.
  void Axit();
  // The handle's open work area; throws DataError (no table in use) once the table is closed,
  // whether by Axit or by CloseAllAreas.
  WorkArea& OpenArea();
  bool Used() const;  // whether the table is open
  int Area() const;   // the work area number, from 1, while the table is open; else 0

 private:
  // Opens the table (the arguments of USE), once: only USE calls it, on a handle it has just
  // made, so no handle ever swaps its work area for another while the first is numbered.
  void Init(std::string_view table, std::string_view tag, bool shared, bool read_only,
            std::string_view folder, std::optional<std::string> driver, bool absolute,
            std::string_view root);
  friend std::shared_ptr<class WDBTable> USE(std::string_view, std::string_view, bool, bool,
                                             std::string_view, std::optional<std::string>, bool,
                                             std::string_view);

  std::unique_ptr<WorkArea> work_area_;
};

class WDBTable : public WTable {
 public:
  // Each operation runs on this handle's own cursor; engine failures become DataError, offered
  // to the error handler, which may have the operation run again.
  bool Append();  // no waiting: false when the new record's lock was refused
  void Commit();
  std::vector<xbase::FieldInfo> DBStruct();
  void Delete();
  bool Deleted();  // whether the current record is flagged deleted
  bool Eof();
  bool Bof();
  int FCount();
  xbase::Value FieldGet(int field);  // 1-based
  xbase::Value FieldGet(std::string_view name);
  std::string FieldName(int field);     // 1-based; "" when out of range
  int FieldPos(std::string_view name);  // 1-based; 0 when absent
  void FieldPut(int field, const xbase::Value& value);
  void FieldPut(std::string_view name, const xbase::Value& value);
  bool FLock();
  bool Found();
  void GoBottom();
  void GoTo(uint32_t recno);
  void GoTop();
  uint32_t LastRec();
  uint32_t RecCount();
  uint32_t RecNo();
  void RecNo(uint32_t recno);  // positions on the record, as GoTo
  void Recall();               // clears the current record's deleted flag
  bool RLock();
  // Seeks on the controlling tag; a character key shorter than the tag's key matches as a prefix.
  bool Seek(const xbase::Value& key, bool soft = false);
  // The second argument counts as the soft flag only when it is logical; any other is ignored.
  bool Seek(const xbase::Value& key, const xbase::Value& second);
  bool Seek(const std::string& key, bool soft = false);
  bool Seek(const std::string& key, const xbase::Value& second);
  // Makes `tag` the controlling tag ("" for record order).
  void SetOrder(std::string_view tag);
  void Skip(int64_t n = 1);
  // Reads ahead on the controlling tag under one index lock (see xbase::Cursor::ReadRun).
  size_t ReadRun(std::string_view key_prefix, size_t max_records,
                 std::vector<xbase::RunRecord>& out);
  void Unlock();
};

using TableHandle = std::shared_ptr<WDBTable>;

// Opens `table` (blanks trimmed, cut to 8) from root + folder in the lowest free area, makes
// `tag` its controlling tag when not empty and returns its handle. `folder` gets a
// trailing backslash when it lacks one; backslashes stand for the platform's separator. Without
// `absolute` the root is the program directory (settings PATH), and the active user's data
// sub-folder (XDBACCESS[0]) is used when the table exists there.
TableHandle USE(std::string_view table, std::string_view tag = "", bool shared = true,
                bool read_only = false, std::string_view folder = "BASES\\",
                std::optional<std::string> driver = std::nullopt, bool absolute = false,
                std::string_view root = "");

// Closes the handle's table (an empty handle is ignored). The handle must not be used afterwards.
void KILLTABLA(const TableHandle& handle);

// Holds a table of the program's BASES folder open, found as USE finds it, without taking a work
// area: every USE of it meanwhile shares its files and index pages, and numbers its area as it
// would without it (alerts name that number). Nothing is read or written through it. A missing
// table or a refused open throws DataError at once. Closed when dropped, without writing.
class KeptTable {
 public:
  explicit KeptTable(std::string_view table);
  ~KeptTable();
  KeptTable(KeptTable&&) noexcept = default;
  KeptTable& operator=(KeptTable&&) noexcept = default;

 private:
  std::unique_ptr<xbase::Cursor> cursor_;
};

}  // namespace data
