// xbtool: what hotel IT uses on a site's tables. See README for the command line.
#include <cstdio>
#include <map>
#include <string>

#include "platform/os/standard_streams.h"
#include "platform/xbase/error.h"
#include "tools/xbtool/commands.h"

namespace {

// Printed to standard error when no command is given or the name is not in the table below.
const char kUsage[] =
    "usage: xbtool COMMAND ...\n"
    "  struct FILE\n"
    "  dump FILE [--tag TAG] [--deleted]\n"
    "  seek FILE TAG            (keys on standard input, one per line)\n"
    "  verify PATH              (a table or a folder of tables)\n"
    "  reindex FILE\n"
    "  pack FILE                (needs the table to itself)\n"
    "  purge FILE --field DATEFIELD --before YYYYMMDD   (or --older-than DAYS)\n"
    "  append FILE FIELD=VALUE ...\n"
    "  set FILE RECNO FIELD=VALUE ...\n"
    "  delete FILE RECNO\n"
    "  create FILE --field NAME:TYPE:WIDTH[:DEC] ... [--tag "
    "NAME=EXPR[;FOR=EXPR][;UNIQUE][;DESCENDING]] ...\n"
    "  create-demo DIR [--date YYYYMMDD]   (a demo BASES folder with every table)\n";

}  // namespace

int main(int argc, char** argv) {
  // Binary streams keep newline translation from altering record bytes that dump writes or seek
  // keys that seek reads.
  os::UseBinaryStandardStreams();
  const std::map<std::string, int (*)(const xbtool::Args&)> commands = {
      {"struct", xbtool::StructCommand},   {"dump", xbtool::DumpCommand},
      {"seek", xbtool::SeekCommand},       {"verify", xbtool::VerifyCommand},
      {"reindex", xbtool::ReindexCommand}, {"append", xbtool::AppendCommand},
      {"pack", xbtool::PackCommand},       {"purge", xbtool::PurgeCommand},
      {"set", xbtool::SetCommand},         {"delete", xbtool::DeleteCommand},
      {"create", xbtool::CreateCommand},   {"create-demo", xbtool::CreateDemoCommand},
  };
  // Exit code 2 for a usage error, the same code main returns when a command throws an
  // xbase::Error.
  if (argc < 2 || !commands.count(argv[1])) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    // The command receives only the words after its name, so argv[2] becomes args[0].
    return commands.at(argv[1])(xbtool::Args(argv + 2, argv + argc));
  } catch (const xbase::Error& e) {
    std::fprintf(stderr, "xbtool: %s\n", e.what());
    return 2;
  }
}
