#pragma once
// Replaces a table's files (DBF, FPT, CDX) by new ones built beside it, so that a process that
// ends at any moment leaves either the old table or the new one, never a mix.
//
// The work folder NAME.pack beside the table holds new/ (the new files, under the names the
// table's files have) and old/ (the table's files once moved aside). The swap moves the old DBF
// away first, then exchanges the memo and index files, and moves the new DBF in last: whenever
// NAME.DBF exists, its companions belong to it. A swap cut short leaves the table without its
// DBF and old/ holding it; RecoverInterruptedSwap then puts the old files back.

#include <string>

namespace xbase {

// The paths of a table's work folder.
struct SwapFolder {
  explicit SwapFolder(const std::string& dbf_path);
  // Moves every file of old/ back to the table's folder, replacing what stands there.
  void PutOldFilesBack() const;
  // Removes the work folder and everything in it.
  void Remove() const;

  std::string dir, dbf_name, work, new_dir, old_dir;
};

class TableSwap {
 public:
  // Prepares an empty work folder beside the table at `dbf_path` (an existing table's path).
  explicit TableSwap(const std::string& dbf_path);
  // Removes the work folder, unless it holds old files that a failed Commit could not put back.
  ~TableSwap();
  TableSwap(const TableSwap&) = delete;
  TableSwap& operator=(const TableSwap&) = delete;

  // Where to build the new table: new/ in the work folder, the table's own file name.
  const std::string& new_table_path() const { return new_dbf_; }

  // Flushes the new files to disk and puts them in place of the table's. On a failure before
  // the new DBF is in place, the old files are put back before the error goes on.
  void Commit();

 private:
  SwapFolder folder_;
  std::string new_dbf_;
  bool committed_ = false;
};

// Undoes a swap that a process ending half-way left beside the table at `dbf_path` (a path
// that need not exist) and removes a stale work folder. Returns true when it put a table's
// old files back. Throws Error(kSharingViolation) when another process is swapping right now.
// Call it only while no other process can be using the table: with the table held exclusively,
// or when its DBF is missing.
bool RecoverInterruptedSwap(const std::string& dbf_path);

}  // namespace xbase
