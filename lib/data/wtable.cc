/*
 * Opens table files into WorkAreas owned by their handles. USE builds a WDBTable and runs Init
 * under the error handler's retry. Init resolves the path, opens the cursor while retrying sharing
 * refusals, takes the lowest free area and registers the table with the word index. It then checks
 * the field layout and sets the order tag, closing the area again if either step fails. Axit
 * closes the area, and the destructor calls it. KeptTable opens a BASES table straight into its
 * own cursor, outside the area numbering.
 */
#include "lib/data/wtable.h"

#include <cstdio>
#include <utility>

#include "lib/data/data_error.h"
#include "lib/data/database_server.h"
#include "lib/data/retry.h"
#include "lib/data/schema/layout_check.h"
#include "lib/data/text_fields.h"
#include "lib/data/text_search.h"
#include "lib/data/work_areas.h"
#include "lib/settings/settings.h"
#include "platform/callchain/call_scope.h"
#include "platform/folders/folders.h"
#include "platform/xbase/error.h"
#include "platform/xbase/table.h"

namespace data {
namespace {

bool TableExists(const std::string& path) {
  try {
    xbase::ResolveTablePath(path);
    return true;
  } catch (const xbase::Error&) {
    return false;
  }
}

// Closes `work_area` after a failed step of the open and raises `error`.
[[noreturn]] void AbandonOpen(WorkArea& work_area, DataError error) {
  try {
    CloseArea(work_area);
  } catch (const DataError&) {
    // the first error is the one worth reporting
  }
  throw error;
}

// A failed open of the table file, naming the server's locking mode when that may be why.
DataError OpenFailure(const xbase::Error& e, const std::string& driver) {
  ErrorObject error = FromEngineError(e, driver, "USE").error();
  error.DESCRIPTION += RefusedOpenNote(e);
  return DataError(std::move(error));
}

DataError MissingFieldError(const std::string& driver, const std::string& path,
                            const std::string& problem) {
  ErrorObject error;
  error.GENCODE = EG_NOVAR;
  error.SUBCODE = 1000 + EG_NOVAR;
  error.SUBSYSTEM = driver;
  error.DESCRIPTION = problem;
  error.OPERATION = "USE";
  error.FILENAME = path;
  error.CANDEFAULT = true;
  return DataError(std::move(error));
}

// The path of `name` (without extension) as USE finds it: root + folder, or the active user's
// data sub-folder of it when the table exists there.
std::string TablePath(const std::string& name, std::string_view folder, bool absolute,
                      std::string_view root) {
  const settings::Settings& globals = settings::Current();
  std::string base = absolute ? std::string(root) : globals.PATH;
  std::string folder_path(folder);
  if (folder_path.empty() || folder_path.back() != '\\') folder_path += '\\';
  // Only the first XDBACCESS entry is consulted; a blank or missing entry keeps the plain folder.
  std::string sub_folder = TrimBlanks(globals.XDBACCESS.empty() ? "" : globals.XDBACCESS[0]);
  // The sub-folder is tried only for relative paths, and only when the DBF exists there. For
  // example, with folder "BASES" and sub-folder "U1", PATH + "BASES\U1\" + name + ".DBF" is
  // probed, and the sub-folder is used if that file is found.
  if (!absolute && !sub_folder.empty() &&
      TableExists(
          folders::NativeSeparators(base + folder_path + sub_folder + "\\" + name + ".DBF"))) {
    folder_path += sub_folder + "\\";
  }
  return folders::NativeSeparators(base + folder_path + name);
}

}  // namespace

WTable::~WTable() {
  try {
    Axit();
  } catch (const std::exception& e) {
    // A close that fails in the destructor is printed instead of thrown.
    std::fprintf(stderr, "%s\n", e.what());
  }
}

void WTable::Init(std::string_view table, std::string_view tag, bool shared, bool read_only,
                  std::string_view folder, std::optional<std::string> driver, bool absolute,
                  std::string_view root) {
  // The name is trimmed and cut to 8 characters before the path and alias are built from it.
  std::string name = TrimBlanks(table).substr(0, 8);
  std::string tag_name = TrimBlanks(tag);
  const std::string path = TablePath(name, folder, absolute, root);
  const std::string used_driver = driver.value_or(DefaultDriver());
  const xbase::CursorOptions options{
      shared ? xbase::ShareMode::kShared : xbase::ShareMode::kExclusive, read_only, true};

  std::string refusal_note;
  auto try_open = [&] {
    std::unique_ptr<xbase::Cursor> cursor;
    try {
      cursor = std::make_unique<xbase::Cursor>(path, options);
    } catch (const xbase::Error& e) {
      // Only a sharing violation is a refusal worth waiting on: returning false makes
      // RetryUntilDone try again, and the note joins the alert text. Any other failure ends the
      // open with an error.
      if (e.kind() != xbase::ErrorKind::kSharingViolation) throw OpenFailure(e, used_driver);
      refusal_note = RefusedOpenNote(e);
      return false;
    }
    // The area is chosen only after the cursor opens, so a refused try takes no number.
    const int area = LowestFreeArea();
    Name = cursor->table().name();
    work_area_ = std::make_unique<WorkArea>();
    work_area_->cursor = std::move(cursor);
    work_area_->alias = AliasFor(name, area);
    work_area_->driver = used_driver;
    work_area_->engine = EngineOfDriver(used_driver);
    OccupyArea(area, *work_area_);
    Alias = work_area_->alias;
    RDD = used_driver;
    // Runs last, once Name and the area are set, because it reads Name and the work area through
    // the handle.
    RegisterTextSearch(*this);
    return true;
  };
  RetryUntilDone(
      try_open, [&] { return "No se puede abrir archivo: " + path + refusal_note; },
      AlertTiming::kAfterWait, name);

  WorkArea& opened = *work_area_;
  // The cache size is set only for ADS engines, and only when a database server is installed.
  if (opened.engine.rfind("ADS", 0) == 0) {
    if (DatabaseServer* server = InstalledDatabaseServer()) {
      server->SetCacheRecords(Area(), settings::Current().XADSCACHERECORDS);
    }
  }
  // A nonempty problem text closes the freshly opened area and raises a missing-field error
  // flagged CANDEFAULT.
  if (std::string problem = schema::CheckLayout(Name, opened.cursor->fields()); !problem.empty()) {
    AbandonOpen(opened, MissingFieldError(used_driver, path, problem));
  }
  if (!tag_name.empty()) {
    try {
      opened.cursor->SetOrder(tag_name);
    } catch (const xbase::Error& e) {
      AbandonOpen(opened, FromEngineError(e, used_driver, "USE"));
    }
  }
}

void WTable::Axit() {
  if (work_area_) CloseArea(*work_area_);
}

WorkArea& WTable::OpenArea() {
  // A closed or never-opened handle raises the no-table error naming area 0, since Area reports 0
  // in both cases.
  if (!Used()) throw NoTableInUse(Area());
  return *work_area_;
}

bool WTable::Used() const { return work_area_ && work_area_->cursor; }

int WTable::Area() const { return work_area_ ? work_area_->number : 0; }

TableHandle USE(std::string_view table, std::string_view tag, bool shared, bool read_only,
                std::string_view folder, std::optional<std::string> driver, bool absolute,
                std::string_view root) {
  callchain::CallScope scope("USE " + TrimBlanks(table));
  // A failed open leaves no area taken, so the error handler's retry opens afresh.
  return RunOfferingRetry([&] {
    // Each try builds a new handle, so a retry never reuses one left half-opened.
    auto handle = std::make_shared<WDBTable>();
    handle->Init(table, tag, shared, read_only, folder, driver, absolute, root);
    return handle;
  });
}

void KILLTABLA(const TableHandle& handle) {
  // An empty handle is ignored; a given handle stays, closed.
  if (handle) handle->Axit();
}

KeptTable::KeptTable(std::string_view table) {
  const std::string name = TrimBlanks(table).substr(0, 8);
  const std::string path = TablePath(name, "BASES\\", false, "");
  try {
    // The cursor is opened with its default options, and gets no area number, alias or word-index
    // registration.
    cursor_ = std::make_unique<xbase::Cursor>(path, xbase::CursorOptions{});
  } catch (const xbase::Error& e) {
    throw OpenFailure(e, DefaultDriver());
  }
}

KeptTable::~KeptTable() = default;

}  // namespace data
