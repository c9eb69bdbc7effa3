// The Linux and the Windows build (under Wine) answer the same requests on copies of the same
// tables with the same bytes: texts stay Windows-1252 bytes, and nothing depends on the
// system's locale, code page or line ends. The only clock reading, the moment in a posting's
// statement line, is masked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/exchange/request_text.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/windows_build.h"

namespace {

using testing_support::Envelope;
using testing_support::Login;
using testing_support::ProgramRun;
using testing_support::RunProgram;

// Every posted item carries a non-ASCII byte in Notes into the tables and the replies. The literal
// is split after that escape because a hex escape would otherwise swallow the following letters
// "ca" as hex digits.
std::string Item(const std::string& code, const std::string& descrip, const std::string& quantity,
                 const std::string& price) {
  return "<ITEM><Code>" + code + "</Code><Descrip>" + descrip + "</Descrip><Quantity>" + quantity +
         "</Quantity><Price>" + price +
         "</Price><Tax1>10</Tax1><Tax2>5</Tax2><Tax3>0</Tax3><Notes>sin az\xFA"
         "car</Notes></ITEM>";
}

TEST(SameBytesTest, LinuxAndWindowsClientsGiveTheSameReplies) {
  ZV_REQUIRE_WINDOWS_PROGRAM(windows_client, "tools/ziruvuz_client/ziruvuz-client.exe");
  testing_support::TempDir linux_dir, windows_dir, io;
  // One demo set is created and then copied, so both builds start from identical bytes and each
  // changes only its own copy.
  const ProgramRun demo = RunProgram(
      XBTOOL_PATH, {"create-demo", linux_dir.File("BASES"), "--date", "20261201"});
  ASSERT_EQ(demo.status, 0) << demo.err;
  std::filesystem::copy(linux_dir.File("BASES"), windows_dir.File("BASES"));

  const std::string login = Login("ZIRUVUZ", "ZV-2024");
  const struct {
    const char* name;
    std::string request;
  } cases[] = {
      {"getinfo", Envelope(login + testing_support::kGetInfo101)},
      {"room service",
       Envelope(login + "<ACTIONS><Action>ROOM SERVICE</Action><Room>101</Room>" +
                Item("CS01", "Caf\xE9 con leche", "2", "10.50") +
                Item("JN02", "Jugo de naranja", "1", "5.00") + "</ACTIONS>")},
      {"room service, no such room",
       Envelope(login + "<ACTIONS><Action>ROOM SERVICE</Action><Room>999</Room>" +
                Item("CS01", "Club sandwich", "1", "10.00") + "</ACTIONS>")},
      {"statement after the posting",
       Envelope(login + "<ACTIONS><Action>GETSTATEMENT</Action><Room>101</Room></ACTIONS>")},
  };
  // The cases run in order on the same tables, so the statement case reports the room service
  // posted two cases earlier.
  for (const auto& c : cases) {
    const std::string request = io.File("request");
    // Binary mode keeps line ends as written. The one request file is rewritten for each case and
    // given to both builds, with paths turned into Wine paths for the Windows one.
    std::ofstream(request, std::ios::binary) << c.request;
    const ProgramRun on_linux =
        RunProgram(CLIENT_PATH, {"--local", linux_dir.path().string(), request});
    const ProgramRun on_windows = RunProgram(
        testing_support::kWine,
        {windows_client, "--local", testing_support::WinePath(windows_dir.path().string()),
         testing_support::WinePath(request)});
    EXPECT_EQ(on_linux.status, 0) << c.name << ": " << on_linux.err;
    // The Windows run must end with the same status as the Linux run, and standard error is shown
    // when it does not.
    EXPECT_EQ(on_windows.status, on_linux.status) << c.name << ": " << on_windows.err;
    EXPECT_FALSE(on_linux.out.empty()) << c.name;
    // The replies are compared only after the posting moments are masked in both, since that
    // moment is a clock reading.
    EXPECT_EQ(testing_support::WithoutPostingTimes(on_windows.out),
              testing_support::WithoutPostingTimes(on_linux.out))
        << c.name;
  }
}

}  // namespace
