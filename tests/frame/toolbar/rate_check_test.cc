// The oldest rate date a business accepts, and the warning about rates older than that.
#include "frame/toolbar/rate_check.h"

#include <gtest/gtest.h>

#include "tests/frame/toolbar/toolbar_fixture.h"

namespace {

using testing_support::Day;
using testing_support::Number;
using testing_support::Text;

class RateCheckTest : public testing_support::ToolbarFixture {
 protected:
  // Writes both values to every business record, each locked for its write, so HTL01 reads them
  // whichever record it is.
  void SetBusiness(int check_mon, int cant_mon) {
    xbase::Cursor businesses(TablePath("NEGOCIOS"));
    for (businesses.GoTop(); !businesses.Eof(); businesses.Skip(1)) {
      businesses.RLock();
      businesses.Put("CHECK_MON", Number(check_mon));
      businesses.Put("CANT_MON", Number(cant_mon));
      businesses.Unlock();
    }
  }
  void AddCurrency(const std::string& code, const std::string& name) {
    Add("MONEDAS", {{"NEGOCIO", Text("HTL01")}, {"MONEDA", Text(code)}, {"DESCRIP", Text(name)}});
  }
  // Each rate is 2; only the pair, the business and the date matter to the check.
  void AddRate(const std::string& from, const std::string& to, xbase::Value date) {
    Add("T_CAMBIO", {{"NEGOCIO", Text("HTL01")},
                     {"MONEDA1", Text(from)},
                     {"MONEDA2", Text(to)},
                     {"FECHA", date},
                     {"CAMBIO", Number(2)}});
  }
};

TEST_F(RateCheckTest, LimitDateStepsBackDaysOrMonths) {
  struct Case {
    zvclock::LocalDateTime today;
    int check_mon, cant_mon;
    xbase::Value limit;
  } cases[] = {
      {{2024, 1, 1}, 1, 30, Day(2023, 12, 2)}, {{2024, 1, 1}, 1, 0, Day(2024, 1, 1)},
      {{2024, 3, 31}, 0, 1, Day(2024, 2, 29)}, {{2023, 3, 31}, 0, 1, Day(2023, 2, 28)},
      {{2024, 3, 31}, 0, 2, Day(2024, 1, 31)}, {{2024, 1, 15}, 0, 13, Day(2022, 12, 15)},
      {{2024, 5, 31}, 2, 1, Day(2024, 4, 30)}, {{2024, 1, 15}, 0, 0, Day(2024, 1, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.today.year) + "-" + std::to_string(c.today.month) + "-" +
                 std::to_string(c.today.day) + " " + std::to_string(c.check_mon) + "/" +
                 std::to_string(c.cant_mon));
    clock_.SetNow(c.today);
    SetBusiness(c.check_mon, c.cant_mon);
    data::TableHandle businesses = data::USE("NEGOCIOS", "NEGOCIOS");
    // OBT_DIA_F reads the business at the cursor, so the seek must find HTL01 first.
    ASSERT_TRUE(businesses->Seek("HTL01"));
    EXPECT_EQ(frame::OBT_DIA_F(*businesses).julian(), c.limit.julian());
    // The handle is closed before the next case rewrites NEGOCIOS through its own cursor.
    data::KILLTABLA(businesses);
  }
}

TEST_F(RateCheckTest, WarnsAboutEachCurrencyWithoutARecentRate) {
  // Today is 1 January 2024, so the limit is 2 December 2023.
  SetBusiness(1, 30);
  AddCurrency("01", "Colones");
  AddCurrency("02", "Dolares");
  AddCurrency("03", "Euros");
  AddCurrency("04", "Yenes");
  AddCurrency("05", "Pesos");
  AddRate("02", "01", Day(2023, 11, 17));  // 45 days ago
  AddRate("02", "01", Day(2024, 1, 5));    // not yet in force
  AddRate("03", "01", Day(2023, 12, 22));  // 10 days ago
  AddRate("01", "04", Day(2023, 11, 22));  // only the reverse pair, 40 days ago
  AddRate("05", "01", Day(2023, 12, 2));   // exactly at the limit
  // This sixth rate is moved to HTL02 below; without it, Dolares would have a recent HTL01 rate.
  AddRate("02", "01", Day(2023, 12, 30));  // another business's pair
  {
    xbase::Cursor rates(TablePath("T_CAMBIO"));
    // Record 6 is the sixth rate added above.
    rates.GoTo(6);
    rates.RLock();
    rates.Put("NEGOCIO", Text("HTL02"));
    rates.Unlock();
  }
  frame::CHECK_CAMBIO("HTL01");
  const std::string line = "Debe actualizar la definici\xF3n de tipos de cambio de ";
  // Dolares warns because its recent rate belongs to HTL02 and its 5 January rate is in the
  // future. Yenes warns on its only pair, the reverse one, 40 days old. Pesos at exactly the limit
  // passes, and so does Euros. Colones, the business's MONEDA_CON, is not listed.
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"[Atenci\xF3n] " + line + "Dolares a Colones\r" +
                                                  line + "Yenes a Colones\r"});
}

TEST_F(RateCheckTest, NothingWithoutTheCheckSettingOrWithEveryRateRecent) {
  AddCurrency("01", "Colones");
  AddCurrency("02", "Dolares");
  AddRate("02", "01", Day(2023, 12, 31));
  // Months, one of them: the limit is 1 December 2023, and the 31 December rate is recent, so no
  // box.
  SetBusiness(0, 1);
  frame::CHECK_CAMBIO("HTL01");
  EXPECT_TRUE(TakeBoxes().empty());

  schema::TableLayout without_check = *schema::FindLayout("NEGOCIOS");
  std::erase_if(without_check.fields,
                [](const schema::FieldDef& field) { return field.name == "CHECK_MON"; });
  std::filesystem::remove(TablePath("NEGOCIOS"));
  std::filesystem::remove(Bases() + "/NEGOCIOS.CDX");
  // NEGOCIOS is rebuilt without the CHECK_MON field, and only HTL01 is added back.
  schema::CreateFromLayout(Bases(), without_check);
  AddBusiness("HTL01", "Hotel Uno", "UNO.BMP");
  AddCurrency("05", "Pesos");  // no rate at all
  // Even Pesos, with no rate at all, brings no box when the field is missing.
  frame::CHECK_CAMBIO("HTL01");
  EXPECT_TRUE(TakeBoxes().empty());
}

}  // namespace
