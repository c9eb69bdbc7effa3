// The setup program under Wine, as hotel IT uses it: a silent install, an upgrade over a folder
// with the site's own files (kept byte for byte), a silent uninstall that keeps them too; and the
// interface as the Windows service ZIRUVUZ: started by the service manager it serves GETINFO,
// and a stop closes every table and writes the counters before the service reports "stopped".
// The program under Wine reports to the Application log (Wine shows error events on stderr).
// Wine runs services only while an ordinary Wine process lives: the tests keep one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <thread>

#include "tests/app/program_run.h"
#include "tests/support/environment.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/windows_build.h"
#include "tools/ziruvuz_client/request_builder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::kWine;
using testing_support::RunProgram;
using testing_support::WinePath;

constexpr char kUninstallKey[] =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZIRUVUZ";
constexpr char kEventSourceKey[] =
    "HKLM\\SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Interfaz ZIRUVUZ";
const char* const kProgramFiles[] = {"ziruvuz.exe",        "csc32.dll",         "see32mt.dll",
                                     "xbtool.exe",         "MANUAL.txt",        "uninstall.exe",
                                     "ziruvuz-client.exe", "ziruvuz.ini.sample"};

// The setup program: ZV_WINDOWS_SETUP, else the one ./package-windows.sh made.
std::string SetupProgram() {
  const char* from_environment = std::getenv("ZV_WINDOWS_SETUP");
  const fs::path setup = from_environment ? from_environment : ZV_DEFAULT_SETUP;
  return fs::exists(setup) ? setup.string() : "";
}

#define ZV_REQUIRE_SETUP(setup)                                                                \
  const std::string setup = SetupProgram();                                                    \
  if (setup.empty()) {                                                                         \
    if (::testing_support::WindowsRequired()) FAIL() << "no setup program: " ZV_DEFAULT_SETUP; \
    GTEST_SKIP() << "no setup program: run ./package-windows.sh or set ZV_WINDOWS_SETUP";      \
  }

// A Linux path as Windows programs write it, with backslashes (the setup program's /D= takes
// no other kind).
std::string WindowsPath(const fs::path& linux_path) {
  std::string path = WinePath(linux_path.string());
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// What the last run of the setup program wrote to setup.log (each run begins with "== ").
std::string LastSetupRun(const fs::path& folder) {
  const std::string log = testing_support::ReadFileBytes(folder / "setup.log");
  const size_t start = log.rfind("== ");
  return start == std::string::npos ? log : log.substr(start);
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a Windows program under Wine and reads what it wrote. The output goes through a file, not
// a pipe: what Wine starts on the way (its services, the desktop window's process) inherits it
// and outlives the program, and reading a pipe to its end would wait for them.
testing_support::ProgramRun Wine(const std::vector<std::string>& args) {
  const testing_support::TempDir dir;
  const fs::path output = dir.path() / "output.txt";
  std::vector<std::string> shell = {"-c", "out=$1; shift; exec \"$@\" >\"$out\" 2>&1", "sh",
                                    output.string(), kWine};
  shell.insert(shell.end(), args.begin(), args.end());
  testing_support::ProgramRun run = RunProgram("/bin/sh", shell);
  run.out = testing_support::ReadFileBytes(output);
  return run;
}

// The Start menu's Startup folder of every user, in the Wine prefix.
fs::path CommonStartupFolder() {
  const char* prefix = std::getenv("WINEPREFIX");
  const fs::path base = prefix ? prefix : fs::path(std::getenv("HOME")) / ".wine";
  return base / "drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/StartUp";
}

// Until `done` holds, for at most `seconds`.
bool WaitFor(const std::function<bool()>& done, int seconds) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return done();
}

// The uninstaller starts a copy of itself elsewhere and returns at once: its work is done when
// it has removed itself.
void Uninstall(const fs::path& folder) {
  const testing_support::ProgramRun run = Wine({WindowsPath(folder / "uninstall.exe"), "/S"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(folder / "uninstall.exe"); }, 60));
}

// An ordinary Wine process for as long as the object lives: Wine ends its services soon after
// the last one ends. The end of its input ends it, unless a process Wine started meanwhile holds
// that pipe too (its desktop process can): then it is ended after a short wait.
class WineSessionKeeper {
 public:
  WineSessionKeeper() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(ends[0], STDIN_FILENO);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::execlp(kWine, kWine, "cmd", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ends[0]);
    input_ = ends[1];
  }
  ~WineSessionKeeper() {
    if (input_ >= 0) ::close(input_);
    if (pid_ <= 0) return;
    const bool ended = WaitFor([this] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, 5);
    if (!ended) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  WineSessionKeeper(const WineSessionKeeper&) = delete;
  WineSessionKeeper& operator=(const WineSessionKeeper&) = delete;

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

TEST(SetupWineTest, InstallUpgradeAndUninstallKeepTheSiteFiles) {
  ZV_REQUIRE_SETUP(setup);
  testing_support::TempDir dir;
  const fs::path folder = dir.path() / "ZIRUVUZ";
  WineSessionKeeper session;

  auto started = Clock::now();
  testing_support::ProgramRun run = Wine({setup, "/S", "/D=" + WindowsPath(folder)});
  ASSERT_EQ(run.status, 0) << run.out;
  std::cout << "silent install: " << SecondsSince(started) << " s\n";
  for (const char* file : kProgramFiles) EXPECT_TRUE(fs::exists(folder / file)) << file;
  run = Wine({"reg", "query", kUninstallKey, "/v", "QuietUninstallString"});
  EXPECT_NE(run.out.find("uninstall.exe\" /S"), std::string::npos) << run.out;
  run = Wine({"reg", "query", kEventSourceKey, "/v", "EventMessageFile"});
  EXPECT_NE(run.out.find("ziruvuz.exe"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::exists(CommonStartupFolder() / "Interfaz ZIRUVUZ.lnk"));
  const std::string setup_log = testing_support::ReadFileBytes(folder / "setup.log");
  EXPECT_NE(setup_log.find("advfirewall firewall add rule name=\"Interfaz ZIRUVUZ\" dir=in "
                           "action=allow program=\"" +
                           WindowsPath(folder)),
            std::string::npos)
      << setup_log;
  EXPECT_NE(setup_log.find(" remoteip=any "), std::string::npos) << setup_log;

  // What a site keeps beside the program, and a program file the upgrade must replace.
  fs::create_directories(folder / "BASES");
  std::string table_bytes;
  for (int i = 0; i < 4096; ++i) table_bytes += static_cast<char>(i * 7);
  const std::map<std::string, std::string> site_files = {
      {"BASES/F_DIZU.DBF", table_bytes},
      {"ziruvuz.ini",
       "[Exchange]\r\nLockWaitSeconds=9\r\nallowfrom = 203.0.113.10, 2001:db8::/32\r\n"},
      {"ADS.DEF", "\\\\SERVER\\TARVISEN\\BASES\r\n"},
      {"ziruvuz.stats", "requests 12\n"}};
  for (const auto& [name, bytes] : site_files) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
  std::ofstream(folder / "ziruvuz.exe", std::ios::binary | std::ios::trunc) << "old program";

  started = Clock::now();
  run = Wine({setup, "/S", "/D=" + WindowsPath(folder)});
  ASSERT_EQ(run.status, 0) << run.out;
  std::cout << "silent upgrade: " << SecondsSince(started) << " s\n";
  EXPECT_GT(fs::file_size(folder / "ziruvuz.exe"), 100000u);
  for (const auto& [name, bytes] : site_files) {
    EXPECT_EQ(testing_support::ReadFileBytes(folder / name), bytes)
        << "after the upgrade: " << name;
  }
  // Wine's netsh shows no rule, so the rule is made again, here from the site's AllowFrom (on
  // Windows the rule made at the install is found and kept).
  EXPECT_NE(LastSetupRun(folder).find(" remoteip=203.0.113.10,2001:db8::/32 "), std::string::npos)
      << LastSetupRun(folder);
  run = Wine({setup, "/S", "/NOFIREWALL", "/D=" + WindowsPath(folder)});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(LastSetupRun(folder).find("netsh"), std::string::npos) << LastSetupRun(folder);

  Uninstall(folder);
  for (const char* file : kProgramFiles) EXPECT_FALSE(fs::exists(folder / file)) << file;
  for (const auto& [name, bytes] : site_files) {
    EXPECT_EQ(testing_support::ReadFileBytes(folder / name), bytes)
        << "after uninstalling: " << name;
  }
  EXPECT_NE(Wine({"reg", "query", kUninstallKey}).status, 0);
  EXPECT_NE(Wine({"reg", "query", kEventSourceKey}).status, 0);
  EXPECT_FALSE(fs::exists(CommonStartupFolder() / "Interfaz ZIRUVUZ.lnk"));
}

// The tables of a program folder as `xbtool verify` finds them.
void ExpectTablesVerify(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder / "BASES")) {
    if (entry.path().extension() != ".DBF") continue;
    const testing_support::ProgramRun verify =
        RunProgram(XBTOOL_PATH, {"verify", entry.path().string()});
    EXPECT_EQ(verify.status, 0) << entry.path() << "\n" << verify.out << verify.err;
  }
}

std::string GetInfo(int port) {
  zvclient::RequestFields fields;
  fields.action = zvclient::RequestAction::kGetInfo;
  fields.user = "ZIRUVUZ";
  fields.password = "ZV-2024";
  fields.room = "107";
  fields.first_name = "Carlos";
  fields.last_name = "Castro";
  program_run::Peer peer(port);
  EXPECT_TRUE(peer.connected());
  peer.Send(zvclient::BuildRequest(fields, "127.0.0.1"));
  return peer.ReadUntilClosed(std::chrono::seconds(30)).bytes;
}

TEST(SetupWineTest, TheServiceServesAndStopsWithEveryTableClosed) {
  ZV_REQUIRE_SETUP(setup);
  ZV_REQUIRE_WINDOWS_PROGRAM(windows_exe, "app/ziruvuz.exe");
  ZV_REQUIRE_WINDOWS_PROGRAM(windows_csc32, "platform/sockets/csc32.dll");
  testing_support::TempDir dir;
  const int port = program_run::FreePort();
  // A folder with its tables already: the setup program starts the new service.
  program_run::MakeProgramFolder(dir, port, {windows_exe, windows_csc32});
  const std::string folder = WindowsPath(dir.path());
  WineSessionKeeper session;

  testing_support::ProgramRun run = Wine({setup, "/S", "/SERVICE", "/D=" + folder});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string setup_log = testing_support::ReadFileBytes(dir.path() / "setup.log");
  EXPECT_NE(setup_log.find("sc.exe\" failure ZIRUVUZ reset= 86400 actions= "
                           "restart/60000/restart/60000/restart/300000"),
            std::string::npos)
      << setup_log;
  EXPECT_FALSE(fs::exists(CommonStartupFolder() / "Interfaz ZIRUVUZ.lnk"));
  run = Wine({"reg", "query", "HKLM\\SYSTEM\\CurrentControlSet\\Services\\ZIRUVUZ"});
  EXPECT_NE(run.out.find("DelayedAutostart    REG_DWORD    0x1"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Start    REG_DWORD    0x2"), std::string::npos) << run.out;

  ASSERT_TRUE(WaitFor([&] { return program_run::Listening(port); }, 60)) << setup_log;
  EXPECT_NE(Wine({"sc", "query", "ZIRUVUZ"}).out.find("RUNNING"), std::string::npos);
  const std::string reply = GetInfo(port);
  // Line ends differ between the Linux and the Windows program: each element on its own.
  EXPECT_NE(reply.find("<Action>GETINFO</Action>"), std::string::npos) << reply;
  EXPECT_NE(reply.find("<Room>107</Room>"), std::string::npos) << reply;

  run = Wine({"net", "stop", "ZIRUVUZ"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(Wine({"sc", "query", "ZIRUVUZ"}).out.find("STOPPED"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir.path() / "ziruvuz.stats"));
  ExpectTablesVerify(dir.path());

  // Started again by the service manager. Wine's net start returns while the service is still
  // starting (Windows's waits until it reports running, which it does once it listens).
  const auto started = Clock::now();
  run = Wine({"net", "start", "ZIRUVUZ"});
  EXPECT_EQ(run.status, 0) << run.out;
  ASSERT_TRUE(WaitFor([&] { return program_run::Listening(port); }, 60));
  std::cout << "net start to listening: " << SecondsSince(started) << " s\n";
  EXPECT_NE(GetInfo(port).find("<Room>107</Room>"), std::string::npos);

  // The uninstaller stops the running service before it removes it; the site's files stay.
  fs::remove(dir.path() / "ziruvuz.stats");
  Uninstall(dir.path());
  EXPECT_NE(Wine({"sc", "query", "ZIRUVUZ"}).status, 0);
  EXPECT_FALSE(program_run::Listening(port));
  EXPECT_TRUE(fs::exists(dir.path() / "ziruvuz.stats"));
  ExpectTablesVerify(dir.path());
}

// A start-up error: the program ends with its failure status and an error event, which Wine
// shows on standard error.
TEST(SetupWineTest, AFailedStartReportsAnErrorEvent) {
  ZV_REQUIRE_WINDOWS_PROGRAM(windows_exe, "app/ziruvuz.exe");
  ZV_REQUIRE_WINDOWS_PROGRAM(windows_csc32, "platform/sockets/csc32.dll");
  testing_support::TempDir dir;
  program_run::MakeProgramFolder(dir, program_run::FreePort(), {windows_exe, windows_csc32});
  std::ofstream(dir.path() / "ADS.DEF") << "Q:\\NO\\SUCH\\BASES\r\n";
  const char* wine_debug = std::getenv("WINEDEBUG");
  const std::string kept_wine_debug = wine_debug ? wine_debug : "";
  testing_support::SetEnvironment("ZV_HEADLESS", "1");
  testing_support::SetEnvironment("WINEDEBUG", "err+eventlog");
  program_run::ProgramRun program(dir.path(), {kWine, (dir.path() / "ziruvuz.exe").string()});
  const int status = program.WaitForExit(60);
  testing_support::UnsetEnvironment("ZV_HEADLESS");
  if (wine_debug) {
    testing_support::SetEnvironment("WINEDEBUG", kept_wine_debug);
  } else {
    testing_support::UnsetEnvironment("WINEDEBUG");
  }
  EXPECT_EQ(status, 1) << program.Log();
  const std::string log = program.Log();
  EXPECT_NE(log.find("err:eventlog:ReportEventW"), std::string::npos) << log;
  EXPECT_NE(log.find("ended with exit status 1"), std::string::npos) << log;
}

}  // namespace
