#include "lib/data/write_protocol.h"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "lib/data/data_error.h"
#include "lib/data/retry.h"
#include "lib/data/text_search.h"
#include "platform/xbase/error.h"
#include "platform/xbase/number_format.h"

namespace data {
namespace {

constexpr char kUnlockForModify[] = "UNLOCK_FOR_MODIFY";
constexpr char kUnlockNewRec[] = "UNLOCK_NEW_REC";

std::string LockAlertText(WDBTable& table) {
  WorkArea& work_area = table.OpenArea();
  std::string text = "El dato se encuentra bloqueado: " + work_area.alias;
  if (work_area.engine == "ADSCDX") {
    text += "/" + xbase::FormatNumber(work_area.cursor->RecNo(), 10, 0);
  }
  return text;
}

std::string TableName(WDBTable& table) { return table.OpenArea().cursor->table().name(); }

// The functions below reach the cursor through the handle on every try: a handle closed by work
// that an alert ran meanwhile fails with "no table in use", whatever table has taken its area
// number since.

// Runs `step` on the cursor of `table`; engine failures become DataError.
template <typename Step>
bool OnEngine(WDBTable& table, const char* operation, Step&& step) {
  WorkArea& work_area = table.OpenArea();
  try {
    return step(*work_area.cursor);
  } catch (const xbase::Error& e) {
    throw FromEngineError(e, work_area.driver, operation);
  }
}

// OnEngine, with its errors offered to the error handler, which may have the step run again.
template <typename Step>
bool OnTable(WDBTable& table, const char* operation, Step&& step) {
  return RunOfferingRetry([&] { return OnEngine(table, operation, step); });
}

bool Unlock(xbase::Cursor& c) {
  c.Unlock();
  return true;
}

// The engine reports a failed write as an error, never as a refusal to be retried, so a release
// is one step.
void Release(WDBTable& table, const char* operation) {
  TextSearchHook(table, TextSearchMode::kAfterChange);
  OnTable(table, operation, Unlock);
}

// The release of an edit given up after an error: nothing is offered to the error handler (the
// first error is the one worth handling) and a failure only leaves the lock until the table closes.
void ReleaseAfterError(WDBTable& table) noexcept {
  try {
    TextSearchHook(table, TextSearchMode::kAfterChange);
    OnEngine(table, kUnlockForModify, Unlock);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "record left locked until its table closes: %s\n", e.what());
  }
}

void AppendHeld(WDBTable& table, bool hidden) {
  RetryUntilDone(
      [&] {
        return OnTable(table, "ADD_NEW_REC", [hidden](xbase::Cursor& c) {
          return hidden ? c.AppendHidden() : c.Append();
        });
      },
      [&] { return LockAlertText(table); }, AlertTiming::kAfterWait, TableName(table));
}

}  // namespace

void AddNewRecord(WDBTable& table) { AppendHeld(table, false); }

void LockForModify(WDBTable& table) {
  const uint32_t recno = table.OpenArea().cursor->RecNo();
  TextSearchHook(table, TextSearchMode::kBeforeChange);
  RetryUntilDone(
      [&] {
        return OnTable(table, "LOCK_FOR_MODIFY", [&](xbase::Cursor& c) {
          // Back on the record when what an alert ran moved the cursor; the lock reads it anew.
          if (c.RecNo() != recno) c.GoTo(recno);
          return c.RLock();
        });
      },
      [&] { return LockAlertText(table); }, AlertTiming::kBeforeWait, TableName(table));
}

void UnlockForModify(WDBTable& table) { Release(table, kUnlockForModify); }

RecordEdit RecordEdit::NewRecord(WDBTable& table) {
  AppendHeld(table, false);
  return RecordEdit(table, kUnlockNewRec);
}

RecordEdit RecordEdit::NewHiddenRecord(WDBTable& table) {
  AppendHeld(table, true);
  return RecordEdit(table, kUnlockNewRec);
}

RecordEdit RecordEdit::CurrentRecord(WDBTable& table) {
  LockForModify(table);
  return RecordEdit(table, kUnlockForModify);
}

RecordEdit::RecordEdit(RecordEdit&& other) noexcept
    : table_(other.table_),
      held_(std::exchange(other.held_, false)),
      release_name_(other.release_name_) {}

RecordEdit::~RecordEdit() {
  if (held_) ReleaseAfterError(*table_);
}

void RecordEdit::Commit() {
  Release(*table_, release_name_);
  held_ = false;
}

void SetDeleted(WDBTable& table, uint32_t recno, bool deleted) {
  table.GoTo(recno);
  RecordEdit edit = RecordEdit::CurrentRecord(table);
  if (table.Deleted() != deleted) {
    if (deleted) {
      table.Delete();
    } else {
      table.Recall();
    }
  }
  edit.Commit();
}

}  // namespace data
