#pragma once
// Whether paths that begin with a drive letter ("D:\TEMP") name places on this system. Settings
// written for the suite's Windows stations hold such paths; elsewhere they would name a file in
// the working folder whose name begins with "D:".

namespace os {

bool HasDriveLetters();

}  // namespace os
