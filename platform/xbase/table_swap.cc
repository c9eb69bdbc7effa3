#include "platform/xbase/table_swap.h"

#include <cctype>
#include <cstdio>

#include "platform/folders/file_names.h"
#include "platform/folders/folders.h"
#include "platform/xbase/error.h"
#include "platform/xbase/file.h"
#include "platform/xbase/table.h"

namespace xbase {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string BaseName(const std::string& file_name) {
  return file_name.substr(0, file_name.rfind('.'));
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "/" + name;
}

bool IsTableFile(const std::string& name) {
  const std::string upper = Upper(name);
  return upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".DBF") == 0;
}

// Writes a file's bytes through to the disk.
void SyncFile(const std::string& path) { File::Open(path, false, ShareMode::kExclusive).Flush(); }

// Throws Error(kIo) naming `path` when a folder operation answered with a reason.
void Check(const std::string& why, const std::string& path) {
  if (!why.empty()) throw Error(ErrorKind::kIo, path, why);
}
void MakeFolder(const std::string& path) { Check(folders::MakeFolder(path), path); }
void RenameFile(const std::string& from, const std::string& to) {
  Check(folders::RenameFile(from, to), from);
}
void SyncFolder(const std::string& path) { Check(folders::SyncFolder(path), path); }

}  // namespace

SwapFolder::SwapFolder(const std::string& dbf_path) {
  auto [folder, name] = SplitPath(dbf_path);
  dir = folder;
  dbf_name = name;
  const std::string work_name = BaseName(name) + ".pack";
  work = Join(dir, work_name);
  // A table named in lower case may stand for the site's upper-case files.
  const std::string upper_work = Join(dir, Upper(BaseName(name)) + ".pack");
  if (!folders::IsFolder(work) && folders::IsFolder(upper_work)) work = upper_work;
  new_dir = work + "/new";
  old_dir = work + "/old";
}

void SwapFolder::PutOldFilesBack() const {
  ForgetOpenTablePaths();
  for (const std::string& name : folders::ListFiles(old_dir))
    RenameFile(Join(old_dir, name), Join(dir, name));
  SyncFolder(dir);
}

void SwapFolder::Remove() const {
  for (const std::string& sub : {new_dir, old_dir}) {
    for (const std::string& name : folders::ListFiles(sub)) {
      Check(folders::RemoveFile(Join(sub, name)), Join(sub, name));
    }
    Check(folders::RemoveFolder(sub), sub);
  }
  Check(folders::RemoveFolder(work), work);
}

TableSwap::TableSwap(const std::string& dbf_path) : folder_(dbf_path) {
  folder_.Remove();
  MakeFolder(folder_.work);
  MakeFolder(folder_.new_dir);
  new_dbf_ = Join(folder_.new_dir, folder_.dbf_name);
}

TableSwap::~TableSwap() {
  try {
    // Old files that could not be put back are the table: they stay for RecoverInterruptedSwap.
    if (committed_ || folders::ListFiles(folder_.old_dir).empty()) folder_.Remove();
  } catch (const Error& e) {
    // The table itself is whole either way; the leftover folder goes with the next pack.
    std::fprintf(stderr, "%s\n", e.what());
  }
}

void TableSwap::Commit() {
  const std::vector<std::string> fresh = folders::ListFiles(folder_.new_dir);
  for (const std::string& name : fresh) SyncFile(Join(folder_.new_dir, name));
  SyncFolder(folder_.new_dir);
  MakeFolder(folder_.old_dir);
  const std::string table = Join(folder_.dir, folder_.dbf_name);
  // The table's path is about to name the new files, while the old ones may still be open here.
  ForgetOpenTablePaths();
  RenameFile(table, Join(folder_.old_dir, folder_.dbf_name));
  try {
    for (const std::string& name : fresh) {
      if (name == folder_.dbf_name) continue;
      // The table's own file of that kind keeps its name, whatever its letter case.
      std::string target = Join(folder_.dir, name);
      if (auto existing = folders::FindFileNoCase(folder_.dir, name)) {
        target = *existing;
        RenameFile(*existing, Join(folder_.old_dir, SplitPath(*existing).second));
      }
      RenameFile(Join(folder_.new_dir, name), target);
    }
    RenameFile(new_dbf_, table);
  } catch (...) {
    folder_.PutOldFilesBack();
    throw;
  }
  SyncFolder(folder_.dir);
  committed_ = true;
}

bool RecoverInterruptedSwap(const std::string& dbf_path) {
  const SwapFolder folder(dbf_path);
  if (!folders::IsFolder(folder.work)) return false;
  std::string old_table;
  for (const std::string& name : folders::ListFiles(folder.old_dir)) {
    if (IsTableFile(name)) old_table = name;
  }
  const bool table_missing = !old_table.empty() && !folders::FindFileNoCase(folder.dir, old_table);
  if (table_missing) {
    try {
      // A process swapping right now holds the old table open.
      File probe = File::Open(Join(folder.old_dir, old_table), true, ShareMode::kExclusive);
    } catch (const Error& e) {
      if (e.kind() != ErrorKind::kSharingViolation) throw;
      throw Error(ErrorKind::kSharingViolation, Join(folder.dir, old_table),
                  "another program is replacing this table's files right now", 32);
    }
    folder.PutOldFilesBack();
  }
  folder.Remove();
  return table_missing;
}

}  // namespace xbase
