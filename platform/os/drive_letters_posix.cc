/*
 * Drive-letter paths name no place on POSIX systems.
 */
#include "platform/os/drive_letters.h"

namespace os {

bool HasDriveLetters() { return false; }

}  // namespace os
