// append_worker TABLE NUMERO COUNT: appends COUNT folio records to TABLE from a process of its
// own. Built for Linux and for Windows, so that both builds write one table at the same time.
#include <cstdio>
#include <exception>
#include <string>

#include "tests/platform/xbase/folio_appends.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: append_worker TABLE NUMERO COUNT\n");
    return 2;
  }
  try {
    testing_support::AppendFolioRecords(argv[1], argv[2], std::stoi(argv[3]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "append_worker: %s\n", e.what());
    return 1;
  }
  return 0;
}
