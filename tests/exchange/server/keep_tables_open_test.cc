// KeepTablesOpen in ziruvuz.ini: the server window holds the tables of ROOM SERVICE and
// GETSTATEMENT open between requests, so requests open no file; without it a station can open
// those tables exclusively between requests, as before.
#include <gtest/gtest.h>

#include <fstream>

#include "bench/support/counting/counting_env.h"
#include "lib/data/wtable.h"
#include "platform/progdir/program_dir.h"
#include "platform/win/profile.h"
#include "platform/xbase/cursor.h"
#include "platform/xbase/error.h"
#include "tests/exchange/request_text.h"
#include "tests/exchange/room_service_fixture.h"
#include "tests/exchange/server/server_fixture.h"
#include "tests/support/fault_env.h"

namespace {

using testing_support::Envelope;
using testing_support::ItemXml;
using testing_support::Login;
using testing_support::RoomServiceRequest;

std::string RoomService(const std::string& order) {
  return RoomServiceRequest("<Room>101</Room><Ordernumber>" + order + "</Ordernumber>" +
                            ItemXml({"CAF", "Cafe", "2", "10.00", "13", "10", "0"}));
}

const std::string kStatement =
    Envelope(Login("ZIRUVUZ", "ZV-2024") +
             "<ACTIONS><Action>GETSTATEMENT</Action><Room>101</Room></ACTIONS>");

using KeepTablesOpenTest = testing_support::KeptTablesFixture;

TEST_P(KeepTablesOpenTest, HeldTablesCannotBeOpenedExclusivelyOthersCan) {
  const bool kept = GetParam();
  ASSERT_NE(Exchange(RoomService("K-1")).find("<MESSAGE>Success</MESSAGE>"), std::string::npos);
  bool opened_exclusively = true;
  try {
    xbase::Cursor folio_lines(Bases() + "/DET_FOL.DBF",
                              {xbase::ShareMode::kExclusive, false, true});
  } catch (const xbase::Error& e) {
    EXPECT_EQ(e.kind(), xbase::ErrorKind::kSharingViolation);
    opened_exclusively = false;
  }
  EXPECT_EQ(opened_exclusively, !kept);
}

TEST_P(KeepTablesOpenTest, RequestsOpenNoFileWhenTheirTablesAreHeld) {
  const bool kept = GetParam();
  ASSERT_NE(Exchange(RoomService("K-1")).find("<MESSAGE>Success</MESSAGE>"), std::string::npos);
  ASSERT_NE(Exchange(kStatement).find("<ROOM_INFORMATION"), std::string::npos);

  bench_support::CountingEnv env;
  testing_support::ScopedEnv counting(env);
  EXPECT_NE(Exchange(RoomService("K-2")).find("<MESSAGE>Success</MESSAGE>"), std::string::npos);
  EXPECT_NE(Exchange(kStatement).find("<ROOM_INFORMATION"), std::string::npos);
  if (kept) {
    EXPECT_EQ(env.counts().opens, 0u);
  } else {
    EXPECT_GT(env.counts().opens, 0u);
  }
}

// An alert about a table a request holds names its alias, which carries its area number: the
// held tables take no number, so the alias is the same with the setting and without it.
TEST_P(KeepTablesOpenTest, TheTablesOfARequestTakeTheSameAreasEitherWay) {
  const data::TableHandle folio_lines = data::USE("DET_FOL");
  EXPECT_EQ(folio_lines->Alias, "DET_FOL009");  // after the window's eight tables
}

INSTANTIATE_TEST_SUITE_P(Setting, KeepTablesOpenTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Kept" : "OpenedPerRequest";
                         });

}  // namespace
