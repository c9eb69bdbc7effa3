// The process's component belongs to the thread that attached it: its message-only window, and
// with it every socket event, lives on that thread, which pumps the messages.
#include <windows.h>

#include <memory>

#include "platform/sockets/instance.h"

namespace sock {
namespace {

struct ProcessComponent {
  std::unique_ptr<Component> component;
  DWORD thread = 0;
} process_component;

}  // namespace

int32_t AttachInstance(int32_t connections, int32_t listeners) {
  // A window can only be destroyed by its own thread.
  if (process_component.component && process_component.thread != ::GetCurrentThreadId()) {
    return CSC_NO_EVENT_LOOP;
  }
  process_component.component.reset();
  process_component.component = MakeComponent(connections, listeners);
  if (!process_component.component) return CSC_NO_EVENT_LOOP;
  process_component.thread = ::GetCurrentThreadId();
  return 0;
}

Component* InstanceForThisThread(int32_t* failure) {
  if (!process_component.component) {
    *failure = CSC_NOT_ATTACHED;
    return nullptr;
  }
  if (process_component.thread != ::GetCurrentThreadId()) {
    *failure = CSC_NO_EVENT_LOOP;
    return nullptr;
  }
  return process_component.component.get();
}

}  // namespace sock
