/*
 * Keeps the database client's settings and connection in one process-wide ClientState, which
 * State() exposes and ResetClient() returns to defaults; each setter only records its argument
 * there. The server counts as loaded when the data path names a readable folder, taken from the
 * program folder when relative. The management calls then answer with fixed installation and
 * configuration fields for the connected path. A failure records an error code for
 * ADSGETLASTERROR; a later success leaves that code as it was.
 */
#include "platform/dbserver/client.h"

#include <filesystem>

#include "platform/folders/folders.h"
#include "platform/os/files.h"
#include "platform/progdir/program_dir.h"

namespace dbserver {
namespace {

constexpr char kVersionText[] = "1.0 (local storage engine)";
// One client serves one program.
constexpr char kConfiguredConnections[] = "1";

ClientState& MutableState() {
  static ClientState state;
  return state;
}

// Backslashes stand for the platform's separator; a relative path is taken from the program
// folder, not from wherever the program was started.
std::string NativePath(std::string path) {
  path = folders::NativeSeparators(path);
  // On a system whose separator is '/', "DATA\\HOTEL" becomes ProgramDirectory() + "/DATA/HOTEL".
  if (!path.empty() && !std::filesystem::path(path).is_absolute()) {
    path = progdir::ProgramDirectory() + "/" + path;
  }
  return path;
}

}  // namespace

const ClientState& State() { return MutableState(); }
void ResetClient() { MutableState() = ClientState(); }

void ADSSETFILETYPE(int type) { MutableState().file_type = type; }

void RDDREGISTER(const std::string& driver, int) {
  std::vector<std::string>& drivers = MutableState().registered_drivers;
  // A driver registered twice is kept once, in the order of its first registration.
  if (std::find(drivers.begin(), drivers.end(), driver) == drivers.end()) {
    drivers.push_back(driver);
  }
}

void RDDSETDEFAULT(const std::string& driver) { MutableState().default_driver = driver; }
void ADSRIGHTSCHECK(int check) { MutableState().rights_check = check; }
void ADSSETCHARTYPE(int type, bool) { MutableState().char_type = type; }
void ADSLOCKING(int mode) { MutableState().locking = mode; }
void ADSCACHEOPENTABLES(int count) { MutableState().cached_tables = count; }
void ADSCACHERECORDS(int area, int records) { MutableState().cache_records[area] = records; }

int ADSISSERVERLOADED(const std::string& data_path) {
  // An empty path fails without touching the file system.
  if (!data_path.empty() && os::IsReadableDirectory(NativePath(data_path))) return 1;
  MutableState().last_error = kServerNotFound;
  return 0;
}

// All arguments are ignored and the call always succeeds.
bool ADSCONNECT60(const std::string&, int, const std::string&, const std::string&) {
  MutableState().connected = true;
  return true;
}

int ADSGETLASTERROR() { return MutableState().last_error; }

bool ADSMGCONNECT(const std::string& data_path) {
  // A failed check leaves kServerNotFound as the last error and any earlier management path
  // unchanged.
  if (!ADSISSERVERLOADED(data_path)) return false;
  MutableState().management_path = data_path;
  return true;
}

std::vector<std::string> ADSMGGETINSTALLINFO() {
  // Both management queries need a successful ADSMGCONNECT first; ADSMGDISCONNECT makes them fail
  // again.
  if (MutableState().management_path.empty()) {
    MutableState().last_error = kNoManagementConnection;
    return {};
  }
  // Eight fields in a fixed order; the last is the data path as the caller gave it, not its native
  // form.
  return {"Interfaz ZIRUVUZ",               // registered owner
          "local",                          // serial
          kVersionText,                     // version
          "",                               // installation date
          "",                               // evaluation expiry
          "1",                              // user option
          "ANSI/OEM",                       // character sets
          MutableState().management_path};  // data folder served
}

std::vector<std::string> ADSMGGETCONFIGINFO() {
  if (MutableState().management_path.empty()) {
    MutableState().last_error = kNoManagementConnection;
    return {};
  }
  return {kConfiguredConnections, "150"};
}

void ADSMGDISCONNECT() { MutableState().management_path.clear(); }

// The server's time is this machine's local clock.
zvclock::LocalDateTime ServerNow() { return zvclock::Now(); }

}  // namespace dbserver
