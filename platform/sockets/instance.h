#pragma once
// The process's one component, which the exported entry points drive, and the thread allowed
// to drive it. One file per system: instance_posix.cc (the Qt application's thread),
// instance_windows.cc (the thread that called cscAttach, which pumps the component's messages).

#include <cstdint>

#include "platform/sockets/component.h"

namespace sock {

// Makes the process's component afresh (the previous one is closed first, sending what it had
// queued); 0, or CSC_NO_EVENT_LOOP when the calling thread cannot drive a component. The caller
// checks the counts' range.
int32_t AttachInstance(int32_t connections, int32_t listeners);

// The process's component when the calling thread may drive it; otherwise null, with
// `*failure` set to CSC_NOT_ATTACHED or CSC_NO_EVENT_LOOP.
Component* InstanceForThisThread(int32_t* failure);

}  // namespace sock
