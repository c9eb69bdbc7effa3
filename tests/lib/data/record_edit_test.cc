// Writing a record through its table handle: the edit acts on its own table whatever area is
// selected, also while an alert runs other work, and an edit abandoned by an error leaves no
// lock behind.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "lib/data/data_error.h"
#include "lib/data/write_protocol.h"
#include "lib/data/wtable.h"
#include "platform/clock/clock.h"
#include "tests/lib/data/data_fixture.h"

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
    folios_ = USE({}, "ENC_FOL", "ENC_FOL4");
    log_ = USE({}, "LOG_XML");  // opened last: selected
  }
  static std::string Folio(const std::string& number) {
    return "H1" + std::string(13, ' ') + number;
  }

  TableHandle folios_, log_;
};

TEST_F(RecordEditTest, ANewRecordGoesToItsOwnTableAndTheSelectionStays) {
  RecordEdit edit = RecordEdit::NewRecord(*folios_);
  folios_->FieldPut("NEGOCIO", Text("H1"));
  folios_->FieldPut("NUMERO", Text("F2"));
  edit.Commit();
  EXPECT_EQ(data::SelectedArea(), log_->Area);
  EXPECT_EQ(log_->RecCount(), 0u);
  xbase::Cursor check(TablePath("ENC_FOL"));
  check.SetOrder("ENC_FOL4");
  EXPECT_TRUE(check.Seek(Text(Folio("F2"))));
  EXPECT_TRUE(check.RLock());  // the commit left no lock behind
}

TEST_F(RecordEditTest, AnEditAbandonedByAnErrorReleasesItsLockAndWritesWhatWasAssigned) {
  ASSERT_TRUE(folios_->Seek(Folio("F1")));
  try {
    RecordEdit edit = RecordEdit::CurrentRecord(*folios_);
    folios_->FieldPut("GRUPO", Text("0002"));
    throw std::runtime_error("a later step failed");
  } catch (const std::runtime_error&) {
  }
  xbase::Cursor check(TablePath("ENC_FOL"));
  EXPECT_TRUE(check.RLock());
  EXPECT_EQ(check.Get("GRUPO").str, "0002");
}

// While a lock is waited for, the alert's message loop may select any other area; the wait goes
// on for the table it was given, names that table, and the selected-area form selects its own
// area again before it returns.
TEST_F(RecordEditTest, TheWaitKeepsToItsTableWhateverTheAlertSelects) {
  testing_support::ScriptedPerson person([&](const std::string& text, const std::string& caption) {
    alerts_.push_back(caption + "|" + text);
    data::SelectArea(log_->Area);  // other work of the program, run by the alert box
  });
  data::SetPerson(&person);
  enum class Form { kHandle, kSelectedArea };
  for (Form form : {Form::kHandle, Form::kSelectedArea}) {
    alerts_.clear();
    ASSERT_TRUE(folios_->Seek(Folio("F1")));
    auto holder = std::make_unique<xbase::Cursor>(TablePath("ENC_FOL"));
    ASSERT_TRUE(holder->RLock());
    zvclock::FakeClock clock;
    clock.SetOnAdvance([&](uint32_t tick) {
      if (tick >= 5300 && holder) holder->Unlock();
    });
    if (form == Form::kHandle) {
      RecordEdit edit = RecordEdit::CurrentRecord(*folios_);
      folios_->FieldPut("GRUPO", Text("0003"));
      edit.Commit();
      EXPECT_EQ(data::SelectedArea(), log_->Area);
    } else {
      data::SelectArea(folios_->Area);
      data::LOCK_FOR_MODIFY();
      EXPECT_EQ(data::SelectedArea(), folios_->Area);
      data::SelectedCursor().Put("GRUPO", Text("0004"));
      data::UNLOCK_FOR_MODIFY();
    }
    ASSERT_FALSE(alerts_.empty());
    EXPECT_EQ(alerts_[0], "Alerta|El dato se encuentra bloqueado: ENC_FOL001");
    holder.reset();
    EXPECT_EQ(xbase::Cursor(TablePath("ENC_FOL")).Get("GRUPO").str,
              form == Form::kHandle ? "0003" : "0004");
  }
}

TEST_F(RecordEditTest, AWaitForAHandleClosedMeanwhileFailsInsteadOfLockingItsSuccessor) {
  Add("LOG_XML", {{"HORA", Text("10:00:00")}});
  ASSERT_TRUE(folios_->Seek(Folio("F1")));
  const int area = folios_->Area;
  xbase::Cursor holder(TablePath("ENC_FOL"));
  ASSERT_TRUE(holder.RLock());
  zvclock::FakeClock clock;
  TableHandle successor;
  testing_support::ScriptedPerson person([&](const std::string&, const std::string&) {
    if (successor) return;
    data::KILLTABLA(folios_);
    successor = USE({}, "LOG_XML");  // takes the area just freed
  });
  data::SetPerson(&person);
  EXPECT_THROW(RecordEdit::CurrentRecord(*folios_), data::DataError);
  ASSERT_TRUE(successor);
  EXPECT_EQ(successor->Area, area);
  EXPECT_TRUE(xbase::Cursor(TablePath("LOG_XML")).RLock());
}

}  // namespace
