// Writing a record through its table handle: the edit acts on its own table and record, also while
// an alert runs other work; refused locks are waited for, with alerts after 5 s; an edit leaves no
// lock behind, whether committed or abandoned by an error; a handle closed during the wait fails.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "lib/data/data_error.h"
#include "lib/data/write_protocol.h"
#include "lib/data/wtable.h"
#include "platform/clock/clock.h"
#include "tests/lib/data/data_fixture.h"
#include "tests/support/child_role.h"

namespace {

using data::RecordEdit;
using data::TableHandle;
using data::USE;
using testing_support::Text;

class RecordEditTest : public testing_support::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    Create("ENC_FOL");
    Create("LOG_XML");
    Add("ENC_FOL", {{"NEGOCIO", Text("H1")}, {"NUMERO", Text("F1")}, {"GRUPO", Text("0001")}});
  }
  void OpenHandles() {
    folios_ = USE("ENC_FOL", "ENC_FOL4");
    log_ = USE("LOG_XML");
  }
  static std::string Folio(const std::string& number) {
    return "H1" + std::string(13, ' ') + number;
  }
  // A record lock (or, for an append, the file lock) that another station holds on ENC_FOL.
  std::unique_ptr<xbase::Cursor> HoldLock(bool file) {
    auto holder = std::make_unique<xbase::Cursor>(TablePath("ENC_FOL"));
    EXPECT_TRUE(file ? holder->FLock() : holder->RLock());
    return holder;
  }

  TableHandle folios_, log_;
};

TEST_F(RecordEditTest, ANewRecordGoesToItsOwnTableAndIndex) {
  OpenHandles();
  RecordEdit edit = RecordEdit::NewRecord(*folios_);
  folios_->FieldPut("NEGOCIO", Text("H1"));
  folios_->FieldPut("NUMERO", Text("F2"));
  edit.Commit();
  EXPECT_EQ(log_->RecCount(), 0u);
  xbase::Cursor check(TablePath("ENC_FOL"));
  check.SetOrder("ENC_FOL4");
  EXPECT_TRUE(check.Seek(Text(Folio("F2"))));
  EXPECT_EQ(check.RecNo(), 2u);
  EXPECT_TRUE(check.RLock());  // the commit left no lock behind
}

// Whether committed or dropped by an error, an edit of the current record writes what was
// assigned and releases the lock.
TEST_F(RecordEditTest, AnEditWritesWhatWasAssignedAndLeavesNoLock) {
  OpenHandles();
  for (bool abandoned : {false, true}) {
    const std::string group = abandoned ? "0003" : "0002";
    ASSERT_TRUE(folios_->Seek(Folio("F1")));
    try {
      RecordEdit edit = RecordEdit::CurrentRecord(*folios_);
      folios_->FieldPut("GRUPO", Text(group));
      if (abandoned) throw std::runtime_error("a later step failed");
      edit.Commit();
    } catch (const std::runtime_error&) {
    }
    xbase::Cursor check(TablePath("ENC_FOL"));
    EXPECT_EQ(check.Get("GRUPO").str, group) << abandoned;
    EXPECT_TRUE(check.RLock()) << abandoned;
  }
}

struct LockWaitCase {
  const char* name;
  bool new_record;  // an append (the other station holds the file) or a change of record 1
  const char* engine;
  uint32_t held_until_ms;
  size_t alerts;
  const char* first_alert;
};

// Record locks alert before their 100 ms wait: held until 6000, the failures at 5100..5900
// alert. Appends wait first: held until 5200, the failures at 5000 and 5100 alert. The server
// engine's alert adds the record number.
TEST_F(RecordEditTest, ARefusedLockIsWaitedForAndAlertedOncePerFailureAfterFiveSeconds) {
  const char kBlocked[] = "Alerta|El dato se encuentra bloqueado: ENC_FOL001";
  const LockWaitCase cases[] = {
      {"change, released at 3 s", false, "DBFCDX", 3000, 0, ""},
      {"change, released at 6 s", false, "DBFCDX", 6000, 9, kBlocked},
      {"append, released at 5.2 s", true, "DBFCDX", 5200, 2, kBlocked},
      {"server engine", false, "ADSCDX", 5200, 1,
       "Alerta|El dato se encuentra bloqueado: "
       "ENC_FOL001/         1"},
  };
  for (const LockWaitCase& c : cases) {
    alerts_.clear();
    settings::Current().DEF_RDD = c.engine;
    std::unique_ptr<xbase::Cursor> holder = HoldLock(c.new_record);
    zvclock::FakeClock clock;
    clock.SetOnAdvance([&](uint32_t tick) {
      if (tick >= c.held_until_ms && holder) holder->Unlock();
    });
    TableHandle folios = USE("ENC_FOL");
    RecordEdit edit =
        c.new_record ? RecordEdit::NewRecord(*folios) : RecordEdit::CurrentRecord(*folios);
    folios->FieldPut("GRUPO", Text("0007"));
    edit.Commit();
    EXPECT_EQ(alerts_.size(), c.alerts) << c.name;
    if (!alerts_.empty()) {
      EXPECT_EQ(alerts_[0], c.first_alert) << c.name;
    }
    EXPECT_GE(clock.tick(), c.held_until_ms) << c.name;
    const uint32_t recno = folios->RecNo();
    data::KILLTABLA(folios);
    holder.reset();
    xbase::Cursor check(TablePath("ENC_FOL"));
    check.GoTo(recno);
    EXPECT_EQ(check.Get("GRUPO").str, "0007") << c.name;
    EXPECT_TRUE(check.RLock()) << c.name;
  }
}

TEST_F(RecordEditTest, TheHandlesOwnAppendDoesNotWaitForARefusedLockWhileTheEditDoes) {
  std::unique_ptr<xbase::Cursor> holder = HoldLock(/*file=*/true);
  zvclock::FakeClock clock;
  clock.SetOnAdvance([&](uint32_t tick) {
    if (tick >= 5200) holder->Unlock();
  });
  TableHandle folios = USE("ENC_FOL");
  EXPECT_FALSE(folios->Append());  // the handle's own append does not wait
  RecordEdit edit = RecordEdit::NewRecord(*folios);
  edit.Commit();
  EXPECT_EQ(folios->RecCount(), 2u);
}

// Another station: locks the first record of the table args[0], says so by creating the file
// args[1] ("L" in it, or "F" when the lock was refused), holds the lock 600 ms.
ZV_CHILD_ROLE(HoldFirstRecord) {
  xbase::Cursor c(args[0]);
  const bool locked = c.RLock();
  std::ofstream(args[1] + ".tmp", std::ios::binary) << (locked ? "L" : "F");
  std::filesystem::rename(args[1] + ".tmp", args[1]);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  c.Unlock();
  return 0;
}

TEST_F(RecordEditTest, ARecordHeldByAnotherProcessIsWrittenOnceItIsReleased) {
  const std::string ready = TablePath("ENC_FOL") + ".ready";
  auto station = testing_support::StartChild("HoldFirstRecord", {TablePath("ENC_FOL"), ready});
  ASSERT_TRUE(station->started());
  ASSERT_TRUE(testing_support::WaitForFile(ready));
  std::ifstream said(ready, std::ios::binary);
  ASSERT_EQ(said.get(), 'L');
  TableHandle folios = USE("ENC_FOL");
  RecordEdit edit = RecordEdit::CurrentRecord(*folios);  // real clock: waits for the other process
  folios->FieldPut("GRUPO", Text("0009"));
  edit.Commit();
  EXPECT_EQ(station->Wait(), 0);
  EXPECT_TRUE(alerts_.empty());
  EXPECT_EQ(xbase::Cursor(TablePath("ENC_FOL")).Get("GRUPO").str, "0009");
}

// While a lock is waited for, the alert's message loop may run other work of the program: here it
// moves the waiting handle to another record and writes through another handle. The wait goes on
// for the record it was given and names its own table.
TEST_F(RecordEditTest, TheWaitKeepsToItsRecordWhateverTheAlertRuns) {
  Add("ENC_FOL", {{"NEGOCIO", Text("H1")}, {"NUMERO", Text("F2")}, {"GRUPO", Text("0002")}});
  OpenHandles();
  testing_support::ScriptedPerson person([&](const std::string& text, const std::string& caption) {
    alerts_.push_back(caption + "|" + text);
    folios_->GoBottom();
    RecordEdit other = RecordEdit::NewRecord(*log_);
    log_->FieldPut("HORA", Text("10:00:00"));
    other.Commit();
  });
  data::SetPerson(&person);
  ASSERT_TRUE(folios_->Seek(Folio("F1")));
  std::unique_ptr<xbase::Cursor> holder = HoldLock(/*file=*/false);
  zvclock::FakeClock clock;
  clock.SetOnAdvance([&](uint32_t tick) {
    if (tick >= 5300 && holder) holder->Unlock();
  });
  RecordEdit edit = RecordEdit::CurrentRecord(*folios_);
  folios_->FieldPut("GRUPO", Text("0003"));
  edit.Commit();
  ASSERT_EQ(alerts_.size(), 2u);  // failures at 5100 and 5200
  EXPECT_EQ(alerts_[0], "Alerta|El dato se encuentra bloqueado: ENC_FOL001");
  EXPECT_EQ(log_->RecCount(), 2u);
  holder.reset();
  xbase::Cursor check(TablePath("ENC_FOL"));
  EXPECT_EQ(check.Get("GRUPO").str, "0003");
  check.GoTo(2);
  EXPECT_EQ(check.Get("GRUPO").str, "0002");
}

// A handle closed by work that the alert ran: the wait fails with "no table in use" instead of
// appending to, or locking, the table that took its area number meanwhile.
TEST_F(RecordEditTest, AWaitForAHandleClosedMeanwhileFailsInsteadOfWritingToItsSuccessor) {
  Add("LOG_XML", {{"HORA", Text("10:00:00")}});
  for (bool new_record : {false, true}) {
    TableHandle folios = USE("ENC_FOL");
    const int area = folios->Area();
    std::unique_ptr<xbase::Cursor> holder = HoldLock(new_record);
    zvclock::FakeClock clock;
    TableHandle successor;
    testing_support::ScriptedPerson person([&](const std::string&, const std::string&) {
      if (successor) return;
      data::KILLTABLA(folios);
      successor = USE("LOG_XML");  // takes the area just freed
    });
    data::SetPerson(&person);
    try {
      if (new_record) {
        RecordEdit::NewRecord(*folios);
      } else {
        RecordEdit::CurrentRecord(*folios);
      }
      FAIL() << new_record;
    } catch (const data::DataError& e) {
      EXPECT_EQ(e.error().GENCODE, data::EG_NOTABLE) << new_record;
    }
    ASSERT_TRUE(successor) << new_record;
    EXPECT_EQ(successor->Area(), area) << new_record;
    EXPECT_EQ(successor->RecCount(), 1u) << new_record;
    EXPECT_TRUE(xbase::Cursor(TablePath("LOG_XML")).RLock()) << new_record;
    data::KILLTABLA(successor);
    data::SetPerson(&person_);
  }
}

}  // namespace
