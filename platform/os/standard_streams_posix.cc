// POSIX streams carry bytes already.
#include "platform/os/standard_streams.h"

namespace os {

void UseBinaryStandardStreams() {}

}  // namespace os
