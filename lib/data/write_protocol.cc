#include "lib/data/write_protocol.h"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "lib/data/data_error.h"
#include "lib/data/retry.h"
#include "lib/data/text_search.h"
#include "lib/data/work_areas.h"
#include "platform/xbase/error.h"
#include "platform/xbase/number_format.h"

namespace data {
namespace {

constexpr char kUnlockForModify[] = "UNLOCK_FOR_MODIFY";
constexpr char kUnlockNewRec[] = "UNLOCK_NEW_REC";

std::string LockAlertText(int area) {
  WorkArea& work_area = WorkAreaOf(area);
  std::string text = "El dato se encuentra bloqueado: " + work_area.alias;
  if (work_area.engine == "ADSCDX") {
    text += "/" + xbase::FormatNumber(work_area.cursor->RecNo(), 10, 0);
  }
  return text;
}

std::string TableOf(int area) { return WorkAreaOf(area).cursor->table().name(); }

// The functions below take the area by reference and read it on every try: a handle closed by
// work that an alert ran meanwhile reads 0 and fails, instead of writing to whatever table has
// taken its area number since.

// Runs `step` on the cursor of `area`; engine failures become DataError.
template <typename Step>
bool OnEngine(const int& area, const char* operation, Step&& step) {
  WorkArea& work_area = WorkAreaOf(area);
  try {
    return step(*work_area.cursor);
  } catch (const xbase::Error& e) {
    throw FromEngineError(e, work_area.driver, operation);
  }
}

// OnEngine, with its errors offered to the error handler, which may have the step run again.
template <typename Step>
bool OnArea(const int& area, const char* operation, Step&& step) {
  return RunOfferingRetry([&] { return OnEngine(area, operation, step); });
}

bool Unlock(xbase::Cursor& c) {
  c.Unlock();
  return true;
}

void AddNewRecordIn(const int& area) {
  RetryUntilDone(
      [&] {
        return OnArea(area, "ADD_NEW_REC", [](xbase::Cursor& c) {
          bool appended = c.Append();
          SetNetErr(!appended);
          return appended;
        });
      },
      [&] { return LockAlertText(area); }, AlertTiming::kAfterWait, TableOf(area));
}

void LockForModifyIn(const int& area) {
  const uint32_t recno = WorkAreaOf(area).cursor->RecNo();
  TextSearchHook(area, TextSearchMode::kBeforeChange);
  RetryUntilDone(
      [&] {
        return OnArea(area, "LOCK_FOR_MODIFY", [&](xbase::Cursor& c) {
          c.GoTo(recno);
          return c.RLock();
        });
      },
      [&] { return LockAlertText(area); }, AlertTiming::kBeforeWait, TableOf(area));
}

// The engine reports a failed write as an error, never as a refusal to be retried, so a release
// is one step.
void ReleaseIn(const int& area, const char* operation) {
  TextSearchHook(area, TextSearchMode::kAfterChange);
  OnArea(area, operation, Unlock);
}

// The release of an edit given up after an error: nothing is offered to the error handler (the
// first error is the one worth handling) and a failure only leaves the lock until the table closes.
void ReleaseAfterError(const int& area) noexcept {
  try {
    TextSearchHook(area, TextSearchMode::kAfterChange);
    OnEngine(area, kUnlockForModify, Unlock);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "record left locked until its table closes: %s\n", e.what());
  }
}

// Runs `step` on the selected area and selects that area again afterwards.
template <typename Step>
void OnSelectedArea(Step&& step) {
  const int area = SelectedArea();
  step(area);
  SelectArea(area);
}

}  // namespace

void AddNewRecord(WDBTable& table) { AddNewRecordIn(table.Area); }

void LockForModify(WDBTable& table) { LockForModifyIn(table.Area); }

void UnlockForModify(WDBTable& table) { ReleaseIn(table.Area, kUnlockForModify); }

RecordEdit RecordEdit::NewRecord(WDBTable& table) {
  AddNewRecord(table);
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
  if (held_) ReleaseAfterError(table_->Area);
}

void RecordEdit::Commit() {
  ReleaseIn(table_->Area, release_name_);
  held_ = false;
}

void ADD_NEW_REC() { OnSelectedArea(AddNewRecordIn); }

void LOCK_FOR_MODIFY() { OnSelectedArea(LockForModifyIn); }

void UNLOCK_FOR_MODIFY() {
  OnSelectedArea([](const int& area) { ReleaseIn(area, kUnlockForModify); });
}

void UNLOCK_NEW_REC() {
  OnSelectedArea([](const int& area) { ReleaseIn(area, kUnlockNewRec); });
}

}  // namespace data
