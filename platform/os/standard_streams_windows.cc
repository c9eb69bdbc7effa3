// Binary mode for the C runtime's standard streams.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <initializer_list>

#include "platform/os/standard_streams.h"

namespace os {

void UseBinaryStandardStreams() {
  for (FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
}

}  // namespace os
