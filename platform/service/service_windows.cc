// A Windows service. The dispatcher call StartServiceCtrlDispatcherW runs on a thread of its own
// and lasts as long as the service: it fails at once with ERROR_FAILED_SERVICE_CONTROLLER_CONNECT
// when no service manager started the process. Otherwise the manager runs ServiceMain on another
// thread, which registers the control handler, reports "start pending", lets the main thread go
// on, and waits until the program reports its end.
#include <windows.h>

#include <functional>
#include <mutex>
#include <utility>

#include "platform/service/service.h"

namespace service {
namespace {

// The name is only a label for a service that has its process to itself.
wchar_t kServiceName[] = L"ZIRUVUZ";
// How long the manager should wait for each step of a start or a stop before it thinks the
// service hung. A start may wait for the database server.
constexpr DWORD kStartWaitHintMs = 120000;
constexpr DWORD kStopWaitHintMs = 30000;
constexpr DWORD kStopControls =
    SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN | SERVICE_ACCEPT_PRESHUTDOWN;

struct Connection {
  std::function<void()> stop;
  SERVICE_STATUS_HANDLE status_handle = nullptr;
  std::mutex status_mutex;  // the main thread and the manager's threads report
  SERVICE_STATUS status{};
  HANDLE connected = nullptr;  // set when ServiceMain runs, or the dispatcher call failed
  HANDLE ended = nullptr;      // set by ReportStopped
  HANDLE dispatcher = nullptr;
  bool is_service = false;
  int exit_code = 0;
};

Connection& TheConnection() {
  static Connection connection;
  return connection;
}

void SetState(DWORD state, DWORD wait_hint_ms) {
  Connection& c = TheConnection();
  std::lock_guard<std::mutex> lock(c.status_mutex);
  if (!c.status_handle) return;
  if (c.status.dwCurrentState == SERVICE_STOPPED) return;
  c.status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  c.status.dwCurrentState = state;
  c.status.dwControlsAccepted = state == SERVICE_STOPPED ? 0 : kStopControls;
  c.status.dwWaitHint = wait_hint_ms;
  c.status.dwCheckPoint = wait_hint_ms ? c.status.dwCheckPoint + 1 : 0;
  if (state == SERVICE_STOPPED && c.exit_code != 0) {
    c.status.dwWin32ExitCode = ERROR_SERVICE_SPECIFIC_ERROR;
    c.status.dwServiceSpecificExitCode = static_cast<DWORD>(c.exit_code);
  }
  ::SetServiceStatus(c.status_handle, &c.status);
}

DWORD WINAPI OnControl(DWORD control, DWORD, void*, void*) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
    case SERVICE_CONTROL_PRESHUTDOWN:
      SetState(SERVICE_STOP_PENDING, kStopWaitHintMs);
      TheConnection().stop();
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
  Connection& c = TheConnection();
  c.status_handle = ::RegisterServiceCtrlHandlerExW(kServiceName, OnControl, nullptr);
  c.is_service = true;
  SetState(SERVICE_START_PENDING, kStartWaitHintMs);
  ::SetEvent(c.connected);
  ::WaitForSingleObject(c.ended, INFINITE);
  SetState(SERVICE_STOPPED, 0);
}

DWORD WINAPI RunDispatcher(void*) {
  SERVICE_TABLE_ENTRYW table[] = {{kServiceName, ServiceMain}, {nullptr, nullptr}};
  const BOOL served = ::StartServiceCtrlDispatcherW(table);
  ::SetEvent(TheConnection().connected);  // the call failed at once, or the service has ended
  return served ? 0 : ::GetLastError();
}

}  // namespace

bool Connect(std::function<void()> stop) {
  Connection& c = TheConnection();
  c.stop = std::move(stop);
  c.connected = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  c.ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!c.connected || !c.ended) return false;
  c.dispatcher = ::CreateThread(nullptr, 0, RunDispatcher, nullptr, 0, nullptr);
  if (!c.dispatcher) return false;
  ::WaitForSingleObject(c.connected, INFINITE);
  return c.is_service;
}

void ReportRunning() { SetState(SERVICE_RUNNING, 0); }

void ReportStopped(int exit_code) {
  Connection& c = TheConnection();
  if (!c.is_service) return;
  {
    std::lock_guard<std::mutex> lock(c.status_mutex);
    c.exit_code = exit_code;
  }
  ::SetEvent(c.ended);
  // The dispatcher call returns once the manager has the final status.
  constexpr DWORD kDispatcherEndMs = 10000;
  ::WaitForSingleObject(c.dispatcher, kDispatcherEndMs);
}

}  // namespace service
