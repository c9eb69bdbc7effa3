/*
 * Loads the socket component once into the process-wide XCSC32LIB, attaches it, and registers
 * ForwardPost as its poster, so the component's posts go to whatever CscPoster SetModulePoster has
 * installed at the moment of posting, even one installed after loading. FindEntryPoint resolves
 * entry points by name in the loaded library and reports each missing name once per load.
 * UnloadComponent drops the library and forgets those names, so after a new load a missing entry
 * point is reported again. Until LOADCSC has loaded the library, every lookup returns null without
 * a message.
 */
#include "lib/net/csc32_library.h"

#include <set>
#include <string>

#include "lib/net/csc32_wrappers.h"
#include "lib/net/report.h"

std::optional<dynlib::Library> XCSC32LIB;

namespace net {
namespace {

constexpr int32_t kAttachConnections = CSC_MAX_CONNECTIONS;
constexpr int32_t kAttachListeners = CSC_MAX_LISTENERS;
constexpr int32_t kErrorTextSize = 200;
// What the user is told follows; the texts are in the program's 8-bit character set.
constexpr char kNotServed[] = "; no se atender\xe1n conexiones.";

CscPoster& InstalledPoster() {
  // Null until SetModulePoster installs one.
  static CscPoster poster = nullptr;
  return poster;
}

// The entry point names already reported as missing since the library was last unloaded.
std::set<std::string>& ReportedMissing() {
  static std::set<std::string> names;
  return names;
}

// Handed to the component; forwards to whatever poster is installed at the time.
int ForwardPost(intptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  CscPoster poster = InstalledPoster();
  // With no poster installed, the post is dropped and 0 is returned to the component.
  return poster ? poster(window, message, wparam, lparam) : 0;
}

void ReportAttachFailure(int32_t code) {
  // Pre-filled with 200 blanks because CSCERRORTEXT cuts the size it passes to the string's
  // length. The string is then shrunk to the returned length, and a negative length leaves it
  // empty.
  std::string description(kErrorTextSize, ' ');
  int32_t length = CSCERRORTEXT(code, description, kErrorTextSize);
  description.resize(length > 0 ? static_cast<size_t>(length) : 0);
  Report("cscAttach failed.;Error : " + description + " (" + std::to_string(code) + ")");
}

}  // namespace

void SetModulePoster(CscPoster poster) { InstalledPoster() = poster; }

void* FindEntryPoint(const char* name) {
  if (!XCSC32LIB || !XCSC32LIB->loaded()) return nullptr;  // reported by LOADCSC
  void* entry = XCSC32LIB->Symbol(name);
  // insert(...).second is true only the first time a name is seen, so each missing entry point
  // produces one message until UnloadComponent.
  if (!entry && ReportedMissing().insert(name).second) {
    Report("El componente de sockets " + XCSC32LIB->path() + " no tiene el punto de entrada " +
           name + kNotServed);
  }
  return entry;
}

void UnloadComponent() {
  XCSC32LIB.reset();
  ReportedMissing().clear();
}

}  // namespace net

bool LOADCSC(bool quiet) {
  if (XCSC32LIB) return true;
  XCSC32LIB = dynlib::Library::Open("csc32");
  if (!XCSC32LIB->loaded()) {
    net::Report("No se pudo cargar el componente de sockets (" + XCSC32LIB->error() + ")" +
                net::kNotServed);
    return false;
  }
  int32_t result = CSCATTACH(net::kAttachConnections, net::kAttachListeners);
  // cscAttach itself is missing; FindEntryPoint has already said so.
  if (result == net::kEntryPointUnavailable) return false;  // already reported
  if (result < 0) {
    // `quiet` silences only this attach failure; a failed load and missing entry points are
    // reported regardless.
    if (!quiet) net::ReportAttachFailure(result);
    return false;
  }
  // The result is not checked.
  net::CallEntryPoint<CscSetPosterFn>("cscSetPoster", &net::ForwardPost);
  return true;
}
