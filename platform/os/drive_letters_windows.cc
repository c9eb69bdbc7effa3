/*
 * Drive-letter paths name real places on Windows.
 */
#include "platform/os/drive_letters.h"

namespace os {

bool HasDriveLetters() { return true; }

}  // namespace os
