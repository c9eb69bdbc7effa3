#pragma once
// The standard streams of the command-line tools carry bytes: on Windows their text mode would
// turn every LF into CR LF and stop reading at a Ctrl-Z.

namespace os {

// Puts standard input, output and error into binary mode (nothing to do on POSIX systems).
void UseBinaryStandardStreams();

}  // namespace os
