// No service manager to find on POSIX systems (see service.h).
#include "platform/service/service.h"

namespace service {

bool Connect(std::function<void()>) { return false; }
void ReportRunning() {}
void ReportStopped(int) {}

}  // namespace service
