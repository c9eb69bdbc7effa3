#!/usr/bin/env bash
# File calls per request of the real program: for each action, a fresh program folder with the
# demo database (ServeDuringPause=1), one request to warm up, then strace attached to the
# program while 10 clients send the requests (GETINFO 100, ROOM SERVICE of one item 40, each
# order posted, GETSTATEMENT 40). A file call is a system call on a file of the program folder
# (by path, or by a descriptor that names one): opens, reads, writes, locks, stats, closes.
# Prints the calls per request, by system call and by file.
# Usage: count_file_calls.sh BUILD_DIR [ACTION...]   (BUILD_DIR holds the program and
#        bench/exchange/serving_load; ACTION getinfo, roomservice or statement, default all three)
set -euo pipefail
build=$(realpath "$1")
shift
here=$(dirname "$(realpath "$0")")
for action in ${*:-getinfo roomservice statement}; do
  echo "== $action"
  ZV_INI=$'[Exchange]\r\nServeDuringPause=1\r\n' "$here/../support/run_against_program.sh" \
    "$build" "$here/trace_requests.sh" "$build" "$action"
done
