#pragma once
// The process's open tables: each table handle owns the work area it opened (wtable.h); the
// process numbers the open ones from 1, the lowest free number first (their aliases carry the
// number), and can close them all at once.

#include <memory>
#include <string>
#include <string_view>

#include "lib/data/data_error.h"
#include "platform/xbase/cursor.h"

namespace data {

// Whether the table feeds the word index (text_search.h), and how its records name their document.
struct TextSearchSlot {
  bool feeds_index = false;
  std::string document_field;  // name of the field that identifies a record's document
  std::string table;           // the table's file name
};

struct WorkArea {
  std::unique_ptr<xbase::Cursor> cursor;  // nullptr once the table is closed
  std::string alias;
  std::string driver;  // the driver the open used ("DBFCDX", "ADS")
  std::string engine;  // the engine name the table reports ("DBFCDX", "ADSCDX")
  int number = 0;      // the area number while open; 0 once closed
  TextSearchSlot text_search;
};

// The lowest area number that holds no open table.
int LowestFreeArea();
// Numbers `work_area` (open, and staying at its address until closed) as `area`, which must be
// free.
void OccupyArea(int area, WorkArea& work_area);
// Closes the table of `work_area` (writing its pending changes) and frees its number; a closed one
// is left alone.
void CloseArea(WorkArea& work_area);
// Closes every open table (writing their pending changes); what cannot be closed is skipped. The
// handles stay, closed.
void CloseAllAreas();
// The error of an operation on a table that is not open (`area` names it in the description).
DataError NoTableInUse(int area);

// The alias of a table opened as `file_name` in `area`: path, drive and extension dropped,
// trimmed, padded with "0" and cut to 7, then the area as 3 digits ("DET_RES2", 12 ->
// "DET_RES012").
std::string AliasFor(std::string_view file_name, int area);

// The engine name of a driver: "ADSCDX" for the server's drivers, else the driver itself.
std::string EngineOfDriver(const std::string& driver);
// The default driver of the engine in force (settings DEF_RDD).
std::string DefaultDriver();

}  // namespace data
