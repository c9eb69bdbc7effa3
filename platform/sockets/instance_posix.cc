// The process's component lives on the thread of the Qt application, and goes before the
// application object does.
#include <QCoreApplication>
#include <QThread>
#include <memory>

#include "platform/sockets/instance.h"

namespace sock {
namespace {

void DestroyInstance();

// When the module is unloaded (or the process ends) the component goes, and Qt forgets
// DestroyInstance before the module's code disappears.
struct ProcessComponent {
  std::unique_ptr<Component> component;
  ~ProcessComponent() {
    if (!component) return;
    qRemovePostRoutine(&DestroyInstance);
    component.reset();
  }
} process_component;

// Qt objects must go while the application object still exists: when the application ends
// first, it destroys the component through this routine.
void DestroyInstance() { process_component.component.reset(); }

bool OnEventLoopThread() {
  QCoreApplication* application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread();
}

}  // namespace

int32_t AttachInstance(int32_t connections, int32_t listeners) {
  if (!OnEventLoopThread()) return CSC_NO_EVENT_LOOP;
  if (process_component.component) {
    DestroyInstance();
  } else {
    qAddPostRoutine(&DestroyInstance);
  }
  process_component.component = MakeComponent(connections, listeners);
  return 0;
}

Component* InstanceForThisThread(int32_t* failure) {
  if (!process_component.component) {
    *failure = CSC_NOT_ATTACHED;
    return nullptr;
  }
  if (!OnEventLoopThread()) {
    *failure = CSC_NO_EVENT_LOOP;
    return nullptr;
  }
  return process_component.component.get();
}

}  // namespace sock
