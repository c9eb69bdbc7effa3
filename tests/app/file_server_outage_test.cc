// The real program when the file server of its tables restarts or fills up, played by the
// file_server_shim in front of the program's C library: requests meanwhile are refused at once
// (a ROOM SERVICE order with "Posting failed", others closed without a reply), the program says
// so once in its log, serves again by itself when the server is back, and LOG_XML ends up
// holding every request, in the order they came, none twice.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/xbase/cursor.h"
#include "tests/app/program_run.h"
#include "tests/support/environment.h"
#include "tools/ziruvuz_client/request_builder.h"

namespace {

using namespace std::chrono_literals;
using program_run::Clock;
using program_run::Peer;
using zvclient::RequestAction;
using zvclient::RequestFields;

constexpr char kSequenceHeader[] = "X-Sequence: ";
constexpr char kOrder[] = "OUTAGE-1";

// The guest of room 107, with the one order the test sends (again, once refused).
RequestFields RequestFor(RequestAction action) {
  RequestFields fields = program_run::ForRoom107(action);
  if (action == RequestAction::kRoomService) {
    fields.order_number = kOrder;  // the platform sends a refused order again, as it was
    fields.items = {{"CS", "Club sandwich", "1", "4500", "13", "10", "0"}};
  }
  return fields;
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The log's own lines that begin with `start` and hold `part` (the Event Log's copies of them
// begin with their level instead).
int LinesSaying(const std::string& log, const std::string& start, const std::string& part) {
  std::istringstream lines(log);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(start) && line.find(part) != std::string::npos) ++count;
  }
  return count;
}

// What came back for one request and how long after it was sent: until the reply's first byte,
// or until the close when there was no reply.
struct Outcome {
  std::string reply;
  bool closed = false;
  Clock::duration wait{};
};

// One way the tables' file server fails: the shim's state word, what the program says when it
// begins and ends, and the counter that counts such outages.
struct Outage {
  const char* name;
  const char* state;
  const char* said;
  const char* said_back;
  const char* counter;
  bool refused_at_once;  // counted as refused while unreachable
};

void PrintTo(const Outage& outage, std::ostream* out) { *out << outage.name; }

class FileServerOutageTest : public ::testing::TestWithParam<Outage> {
 protected:
  void SetUp() override {
    port_ = program_run::FreePort();
    program_run::MakeProgramFolder(folder_, port_);
    std::ofstream(folder_.path() / "ziruvuz.ini") << "[Exchange]\r\nReconnectSeconds=1\r\n";
    SetServer("up");
    // Only the program runs with the shim: the variables are set for its start alone.
    const std::vector<std::pair<std::string, std::string>> shim = {
        {"LD_PRELOAD", ZV_FILE_SERVER_SHIM},
        {"ZV_SHIM_FOLDER", folder_.File("BASES")},
        {"ZV_SHIM_CONTROL", folder_.File("file_server")}};
    for (const auto& [name, value] : shim) testing_support::SetEnvironment(name, value);
    program_ = std::make_unique<program_run::ProgramRun>(folder_.path());
    for (const auto& [name, value] : shim) testing_support::UnsetEnvironment(name);
    ASSERT_TRUE(program_->WaitUntilListening(port_, 30)) << program_->Log();
  }

  // The server's new state, written whole under another name and renamed into place.
  void SetServer(const std::string& state) {
    const std::filesystem::path control = folder_.path() / "file_server";
    std::ofstream(control.string() + ".new") << state << "\n";
    std::filesystem::rename(control.string() + ".new", control);
  }

  // Sends the request, numbered in a header line of its own so that LOG_XML shows which it is.
  Outcome Send(RequestAction action) {
    std::string request = zvclient::BuildRequest(RequestFor(action), "127.0.0.1");
    const std::string sequence = std::to_string(sent_.size() + 1);
    request.insert(request.find("\r\n") + 2, kSequenceHeader + sequence + "\r\n");
    sent_.push_back(sequence);
    Peer peer(port_);
    EXPECT_TRUE(peer.connected());
    const Clock::time_point sent = Clock::now();
    peer.Send(request);
    const Peer::Received received = peer.ReadUntilClosed(20s);
    const Clock::time_point came = !received.bytes.empty() ? received.first_byte
                                   : received.was_closed   ? received.closed
                                                           : Clock::now();
    return {received.bytes, received.was_closed, came - sent};
  }

  // Sends GETINFO until one is answered, at most `limit` long.
  bool AnsweredWithin(Clock::duration limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      if (Send(RequestAction::kGetInfo).reply.find("<Room>107") != std::string::npos) return true;
      std::this_thread::sleep_for(200ms);
    }
    return false;
  }

  // Ends the program the clean way, which writes its counters.
  std::map<std::string, std::string> StopAndReadCounters() {
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->WaitForExit(20), 0) << program_->Log();
    std::map<std::string, std::string> counters;
    std::ifstream in(folder_.path() / "ziruvuz.stats");
    for (std::string name, value; in >> name >> value;) counters[name] = value;
    return counters;
  }

  // The sequence numbers of the requests LOG_XML holds, in its record order.
  std::vector<std::string> LoggedRequests() const {
    std::vector<std::string> logged;
    xbase::Cursor log(folder_.File("BASES") + "/LOG_XML.DBF");
    for (log.GoTop(); !log.Eof(); log.Skip(1)) {
      const std::string info = log.Get("INFO").str;
      const size_t at = info.find(kSequenceHeader);
      if (at == std::string::npos) continue;
      const size_t from = at + sizeof kSequenceHeader - 1;
      logged.push_back(info.substr(from, info.find("\r\n", from) - from));
    }
    return logged;
  }

  testing_support::TempDir folder_;
  int port_ = 0;
  std::unique_ptr<program_run::ProgramRun> program_;
  std::vector<std::string> sent_;
};

TEST_P(FileServerOutageTest, RequestsAreRefusedAtOnceUntilTheServerIsBackAndAllAreLogged) {
  const Outage& outage = GetParam();
  ASSERT_NE(Send(RequestAction::kGetInfo).reply.find("<Room>107"), std::string::npos)
      << program_->Log();

  SetServer(outage.state);
  const Outcome order = Send(RequestAction::kRoomService);
  EXPECT_NE(order.reply.find("Posting failed"), std::string::npos) << order.reply;
  EXPECT_LT(order.wait, 1s);
  const Outcome info = Send(RequestAction::kGetInfo);
  EXPECT_TRUE(info.closed);
  EXPECT_EQ(info.reply, "");
  EXPECT_LT(info.wait, 1s);
  const std::string tables = "The tables in " + folder_.File("BASES");
  EXPECT_EQ(LinesSaying(program_->Log(), tables, outage.said), 1) << program_->Log();

  SetServer("up");
  ASSERT_TRUE(AnsweredWithin(15s)) << program_->Log();
  // The order refused before is posted now, once.
  const std::string posted = Send(RequestAction::kRoomService).reply;
  EXPECT_NE(posted.find("Success"), std::string::npos) << posted;
  const std::string statement = Send(RequestAction::kStatement).reply;
  EXPECT_EQ(Count(statement, std::string("COMMENT=\"") + kOrder), 1) << statement;
  const std::string log = program_->Log();
  EXPECT_EQ(LinesSaying(log, tables, outage.said), 1) << log;
  EXPECT_EQ(LinesSaying(log, tables, outage.said_back), 1) << log;

  std::map<std::string, std::string> counters = StopAndReadCounters();
  EXPECT_EQ(counters[outage.counter], "1");
  if (outage.refused_at_once) {
    EXPECT_GE(std::stoi(counters["refused_while_unreachable"]), 1);
  }
  EXPECT_EQ(LoggedRequests(), sent_);
}

INSTANTIATE_TEST_SUITE_P(
    Outages, FileServerOutageTest,
    ::testing::Values(Outage{"ServerRestarts", "away", "cannot be reached since",
                             "reachable again after", "tables_unreachable", true},
                      Outage{"DiskFull", "full", "disk full", "take writes again after",
                             "disk_full", false}),
    [](const ::testing::TestParamInfo<Outage>& info) { return std::string(info.param.name); });

}  // namespace
