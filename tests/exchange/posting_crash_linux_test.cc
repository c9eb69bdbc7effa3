// A ROOM SERVICE posting whose process dies at each of its writes in turn (a child process that
// ends itself just before its n-th write, as kill -9 would): afterwards a normal posting to the
// same folio gets numbers of its own and a statement entry of its own, the dead order shows only
// as far as the posting had made it visible, and the tables verify, or verify names the damage
// (a record appended and not yet in its index, or a tag whose page split was cut short), which
// xbtool reindex repairs. Linux only: it forks.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "exchange/add_cargo.h"
#include "tests/exchange/room_service_fixture.h"
#include "tests/exchange/table_rows.h"
#include "tests/support/fault_env.h"

namespace exchange {
namespace {

using testing_support::FaultEnv;
using testing_support::kSuccessReply;
using testing_support::kTwoItems;
using testing_support::RecordCount;
using testing_support::RoomServiceRequest;
using testing_support::RowsFrom;
using testing_support::WriteFault;

// How the posting child ends.
constexpr int kKilled = 77;     // at the armed write
constexpr int kCompleted = 78;  // the posting ran to its end and the reply went out
// The record writes of the two-item order: the folio header, five hidden records, five shown.
constexpr int kFirstShowing = 6;

bool IsRequestLog(const std::string& path) {
  const std::string name = path.substr(path.find_last_of("/\\") + 1);
  return name.starts_with("LOG_XML");
}

// Output and exit status of a command.
struct CommandResult {
  std::string output;
  int status = -1;
};

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  const int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class PostingCrashTest : public testing_support::RoomServiceTest {
 protected:
  // What the child reached before it died.
  struct Death {
    int status = -1;        // kKilled or kCompleted
    int record_write = -1;  // the posting's record write under way, -1 before the first
  };

  // Posts `request` in a child process that ends itself just before its `n`-th write to the
  // tables (the request log left out).
  Death PostInChild(const std::string& request, int n) {
    int stages[2];
    if (::pipe(stages) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(stages[0]);
      // The tables the exchange keeps open are opened again through the env.
      tables_.Close();
      FaultEnv env;
      env.CountOnly([](const std::string& path) { return !IsRequestLog(path); });
      xbase::SetEnv(&env);
      tables_.Open();
      SetPostingWriteProbe([&](int writes_done) {
        const char stage = static_cast<char>(writes_done);
        if (::write(stages[1], &stage, 1) != 1) ::_exit(2);
      });
      env.Arm(n, WriteFault::kHook, [] { ::_exit(kKilled); });
      Process(request);
      ::_exit(side_.sent.empty() ? 3 : kCompleted);
    }
    ::close(stages[1]);
    Death death;
    char stage;
    while (::read(stages[0], &stage, 1) == 1) death.record_write = stage;
    ::close(stages[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    death.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return death;
  }

  std::string Statement() {
    return Process(testing_support::Envelope(
        testing_support::Login("ZIRUVUZ", "ZV-2024") +
        "<ACTIONS><Action>GETSTATEMENT</Action><Room>101</Room></ACTIONS>"));
  }

  // The statement's entries whose comment holds `document`.
  std::vector<std::string> EntriesOf(const std::string& statement, const std::string& document) {
    std::vector<std::string> entries;
    for (size_t at = statement.find("<ENTRY "); at != std::string::npos;
         at = statement.find("<ENTRY ", at + 1)) {
      const std::string entry = statement.substr(at, statement.find("/>", at) - at);
      if (entry.find("\"" + document + " ") != std::string::npos) entries.push_back(entry);
    }
    return entries;
  }

  std::string Bases() const { return dir_.File("BASES"); }
};

TEST_F(PostingCrashTest, APostingKilledAtAnyWriteNeverMergesIntoTheNextOne) {
  std::set<int> record_writes_killed;
  int n = 1;
  for (;; ++n) {
    SCOPED_TRACE("killed before write " + std::to_string(n));
    const std::string dead = "DEAD-" + std::to_string(n);
    const std::string next = "NEXT-" + std::to_string(n);
    const uint32_t lines_before = RecordCount(Table("DET_FOL"));
    const uint32_t items_before = RecordCount(Table("DET_FOL2"));
    const std::string counters_before = FolioCounters("100001");

    const Death death = PostInChild(
        RoomServiceRequest("<Room>101</Room><Ordernumber>" + dead + "</Ordernumber>" + kTwoItems),
        n);
    if (death.status == kCompleted) break;
    ASSERT_EQ(death.status, kKilled);
    record_writes_killed.insert(death.record_write);

    // The numbers are taken by the first write: from then on the header has moved on.
    const bool numbers_taken = death.record_write > 0;
    EXPECT_EQ(FolioCounters("100001") != counters_before, numbers_taken);

    // Only the records shown before the death are on the folio: item details, taxes, charge.
    // (A record appended and not yet written is blank: it belongs to no folio.)
    std::vector<std::string> dead_records = RowsFrom(Table("DET_FOL2"), items_before + 1);
    const std::vector<std::string> dead_lines = RowsFrom(Table("DET_FOL"), lines_before + 1);
    dead_records.insert(dead_records.end(), dead_lines.begin(), dead_lines.end());
    int visible = 0;
    std::set<std::string> dead_groups;
    for (const std::string& row : dead_records) {
      visible += row[0] != '*' && row.find("|NUMERO=100001|") != std::string::npos;
      const size_t group = row.find("GRUPO=");
      dead_groups.insert(row.substr(group, row.find('|', group) - group));
    }
    EXPECT_EQ(visible, std::max(0, death.record_write - kFirstShowing));

    // The tables verify, or verify names the damage and xbtool reindex repairs it.
    const CommandResult verify = RunCommand(std::string(XBTOOL_PATH) + " verify " + Bases());
    if (verify.status != 0) {
      std::set<std::string> damaged;
      for (size_t at = 0; at < verify.output.size();) {
        const size_t end = verify.output.find('\n', at);
        const std::string line = verify.output.substr(at, end - at);
        at = end == std::string::npos ? verify.output.size() : end + 1;
        if (line.empty() || line.ends_with(": ok")) continue;
        // Besides the record not yet in its index, an index change cut short in the middle of
        // its page writes (a page split) leaves its tag damaged; either is named here.
        std::string table = line.substr(0, line.find(' '));  // "PATH TAG: ..." or "PATH: ..."
        if (table.ends_with(":")) table.pop_back();
        EXPECT_TRUE(table.ends_with("/DET_FOL.DBF") || table.ends_with("/DET_FOL2.DBF")) << line;
        damaged.insert(table);
      }
      for (const std::string& table : damaged) {
        const CommandResult reindex = RunCommand(std::string(XBTOOL_PATH) + " reindex " + table);
        EXPECT_EQ(reindex.status, 0) << reindex.output;
      }
      const CommandResult again = RunCommand(std::string(XBTOOL_PATH) + " verify " + Bases());
      EXPECT_EQ(again.status, 0) << again.output;
    }
    // A normal posting to the folio: numbers of its own, an entry of its own.
    const uint32_t next_lines = RecordCount(Table("DET_FOL"));
    ASSERT_EQ(Process(RoomServiceRequest("<Room>101</Room><Ordernumber>" + next + "</Ordernumber>" +
                                         kTwoItems)),
              kSuccessReply);
    for (const std::string& row : RowsFrom(Table("DET_FOL"), next_lines + 1)) {
      const size_t group = row.find("GRUPO=");
      EXPECT_EQ(dead_groups.count(row.substr(group, row.find('|', group) - group)), 0u) << row;
    }
    const std::string statement = Statement();
    const std::vector<std::string> next_entries = EntriesOf(statement, next);
    ASSERT_EQ(next_entries.size(), 1u) << statement;
    EXPECT_NE(next_entries[0].find("DEBIT=\"27.75\""), std::string::npos) << next_entries[0];
    // The dead order's lines show in the statement only once some of them were shown.
    const bool line_shown = death.record_write > kFirstShowing + 2;
    EXPECT_EQ(EntriesOf(statement, dead).size(), line_shown ? 1u : 0u) << statement;
  }
  // Every record write of the posting was reached by some kill.
  EXPECT_EQ(record_writes_killed.size(), static_cast<size_t>(kFirstShowing + 5)) << n;
}

}  // namespace
}  // namespace exchange
