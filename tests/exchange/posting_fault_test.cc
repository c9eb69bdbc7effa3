// ROOM SERVICE with each write of its posting failing in turn (an error, a short write, a full
// disk, the file server going away for good), whatever order the posting writes in: the reply
// says the posting failed, no line of it
// stays visible, and the tables verify sound, or verify names the damage and a reindex repairs
// it; the system's event log hears of each failed posting. The request log is left out of the
// count: its writes are not the posting's.
#include <gtest/gtest.h>

#include "exchange/request_log.h"
#include "lib/data/record_spool.h"
#include "lib/data/text_fields.h"
#include "platform/folders/folders.h"
#include "platform/xbase/table_maintenance.h"
#include "tests/exchange/exchange_fixture.h"
#include "tests/support/fault_env.h"
#include "tests/support/file_server_env.h"
#include "tests/support/recording_event_sink.h"

namespace exchange {
namespace {

using testing_support::Envelope;
using testing_support::FaultEnv;
using testing_support::FaultName;
using testing_support::Login;
using testing_support::WriteFault;

bool IsRequestLog(const std::string& path) {
  const std::string name = path.substr(path.find_last_of("/\\") + 1);
  return name.size() >= 7 && name.compare(0, 7, "LOG_XML") == 0;
}

class PostingFaultTest : public testing_support::ExchangeFixture {
 protected:
  // The tables the exchange keeps open are opened again through the env, so their writes count.
  void SetUp() override {
    ExchangeFixture::SetUp();
    env_.CountOnly([](const std::string& path) { return !IsRequestLog(path); });
    tables_.Close();
    xbase::SetEnv(&server_);
    tables_.Open();
  }
  void TearDown() override {
    ExchangeFixture::TearDown();
    xbase::SetEnv(nullptr);
  }

  std::string Bases() const { return dir_.File("BASES"); }

  std::string Request(const std::string& document, const std::string& price = "10.00") const {
    return Envelope(Login("ZIRUVUZ", "ZV-2024") +
                    "<ACTIONS><Action>ROOM SERVICE</Action><Room>101</Room><Ordernumber>" +
                    document +
                    "</Ordernumber><ITEM><Code>CS01</Code><Descrip>Club</Descrip>"
                    "<Quantity>2</Quantity><Price>" +
                    price +
                    "</Price><Tax1>10</Tax1><Tax2>5</Tax2>"
                    "<Tax3>0</Tax3></ITEM></ACTIONS>");
  }

  // "table tag: problem" for every table of the folder.
  std::vector<std::string> Problems() const {
    std::vector<std::string> problems;
    for (const std::string& name : folders::ListFiles(Bases())) {
      if (name.size() < 4 || name.substr(name.size() - 4) != ".DBF") continue;
      for (const xbase::VerifyReport& r : xbase::Verify(Bases() + "/" + name)) {
        for (const std::string& p : r.problems) problems.push_back(name + " " + r.tag + ": " + p);
      }
    }
    return problems;
  }

  // Rebuilds the indexes of every table verify finds fault with; the exchange lets go of its
  // tables meanwhile.
  void RepairReported() {
    std::vector<std::string> damaged;
    for (const std::string& problem : Problems()) {
      std::string table = problem.substr(0, problem.find(' '));
      if (damaged.empty() || damaged.back() != table) damaged.push_back(table);
    }
    if (damaged.empty()) return;
    tables_.Close();
    for (const std::string& table : damaged) xbase::Reindex(Bases() + "/" + table);
    tables_.Open();
  }

  // Lines of the posting with `document` that are not deleted.
  int VisibleLines(const std::string& document) const {
    xbase::Cursor lines(Bases() + "/DET_FOL.DBF");
    int visible = 0;
    for (lines.GoTop(); !lines.Eof(); lines.Skip()) {
      if (data::TrimBlanks(lines.Get("DOCUMEN").str) == document) ++visible;
    }
    return visible;
  }

  FaultEnv env_;
  testing_support::FileServerEnv server_{env_};  // the tables' file server, over the faults
};

TEST_F(PostingFaultTest, EachWriteOfAPostingFailsWithAnErrorAndLeavesNoVisibleLine) {
  int documents = 0;
  for (WriteFault fault : {WriteFault::kError, WriteFault::kShortWrite, WriteFault::kDiskFull}) {
    bool posted = false;
    for (int write = 1; !posted && write < 200; ++write) {
      const std::string context =
          std::string(FaultName(fault)) + " at write " + std::to_string(write);
      const std::string document = "F" + std::to_string(++documents);
      env_.Arm(write, fault);
      testing_support::RecordingEventSink event_log;
      const std::string reply = Process(Request(document));
      env_.Disarm();
      posted = !env_.fired();
      if (posted) {
        EXPECT_NE(reply.find("<MESSAGE>Success</MESSAGE>"), std::string::npos) << context;
        EXPECT_EQ(VisibleLines(document), 3) << context;
        break;
      }
      // Nothing that failed may be answered as done.
      EXPECT_NE(reply.find("<ERROR>Posting failed</ERROR>"), std::string::npos) << context << "\n"
                                                                                << reply;
      // The station's administrator reads of it in the system's event log, with the reason.
      ASSERT_EQ(event_log.events().size(), 1u) << context;
      EXPECT_EQ(event_log.events()[0].level, eventlog::Level::kWarning) << context;
      const std::string& event = event_log.events()[0].text;
      EXPECT_EQ(event.rfind("ROOM SERVICE order " + document + " for room 101 not posted: ", 0), 0u)
          << context << "\n"
          << event;
      RepairReported();
      EXPECT_EQ(Problems(), std::vector<std::string>{}) << context;
      EXPECT_EQ(VisibleLines(document), 0) << context;
    }
    EXPECT_TRUE(posted) << FaultName(fault) << ": the posting never got past its writes";
  }
  // A posting after all that goes through whole.
  EXPECT_NE(Process(Request("AFTER")).find("<MESSAGE>Success</MESSAGE>"), std::string::npos);
  EXPECT_EQ(VisibleLines("AFTER"), 3);
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// An amount the charge line's field cannot hold fails the posting while the line is being
// filled in. Another station looking at the folio before any write of the posting and its undo
// never sees the line, and the undo failing on top of it leaves nothing visible either.
TEST_F(PostingFaultTest, ALineThatFailsHalfWrittenIsNeverSeenByAnotherStation) {
  const std::string document = "HUGE";
  const std::string huge_price = "1000000000000000.00";
  bool undo_reached = false;
  for (int write = 1; !undo_reached && write < 50; ++write) {
    const std::string context = "looking before write " + std::to_string(write);
    int seen = -1;
    env_.Arm(write, WriteFault::kHook, [&] { seen = VisibleLines(document); });
    const std::string reply = Process(Request(document, huge_price));
    env_.Disarm();
    EXPECT_NE(reply.find("<ERROR>Posting failed</ERROR>"), std::string::npos) << context;
    undo_reached = !env_.fired();
    if (!undo_reached) EXPECT_EQ(seen, 0) << context;
    EXPECT_EQ(VisibleLines(document), 0) << context;
  }
  EXPECT_TRUE(undo_reached);
  // The undo's own writes failing changes nothing: the line was never visible to begin with.
  for (int write = 1; write < 10; ++write) {
    env_.Arm(write, WriteFault::kError);
    Process(Request(document, huge_price));
    env_.Disarm();
    EXPECT_EQ(VisibleLines(document), 0) << "the undo failing at write " << write;
  }
  RepairReported();
  EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// The server goes away at one write of the posting and every later call fails, the undo's too:
// what was appended stays hidden, what had been made visible is hidden once the server is back
// (its tables opened anew and the spool replayed, as the server window does), and the platform's
// retry posts the order whole.
TEST_F(PostingFaultTest, TheFileServerGoingAwayAtEachWriteOfAPostingLeavesNoVisibleLine) {
  RequestLog request_log(dir_.File("ziruvuz.spool"),
                         [](const std::string& line) { ADD_FAILURE() << line; });
  context_.request_log = &request_log;
  bool posted = false;
  for (int write = 1; !posted && write < 200; ++write) {
    const std::string context = "away at write " + std::to_string(write);
    const std::string document = "S" + std::to_string(write);
    server_.GoAwayAtWrite(write, [](const std::string& path) { return !IsRequestLog(path); });
    const std::string reply = Process(Request(document));
    posted = !server_.away();
    server_.GoAwayAtWrite(0);
    if (!posted) {
      EXPECT_NE(reply.find("<ERROR>Posting failed</ERROR>"), std::string::npos) << context << "\n"
                                                                                << reply;
      server_.Return();
      tables_.Abandon();
      tables_.Open();
      request_log.Replay(data::ApplyToTable);
      EXPECT_FALSE(request_log.pending()) << context;
      RepairReported();
      EXPECT_EQ(Problems(), std::vector<std::string>{}) << context;
      EXPECT_EQ(VisibleLines(document), 0) << context;
    }
    EXPECT_NE(Process(Request(document)).find("<MESSAGE>Success</MESSAGE>"), std::string::npos)
        << context;
    EXPECT_EQ(VisibleLines(document), 3) << context;
  }
  EXPECT_TRUE(posted) << "the posting never got past its writes";
}

}  // namespace
}  // namespace exchange
