#!/usr/bin/env bash
# System calls of the real program per request, offscreen as on a host without a display: for
# each action a fresh program folder with the demo database and ServeDuringPause=1 (made and
# started by ../support/run_against_program.sh), one request to warm up, then strace attached to
# all of the program's threads while serving_load's 10 clients send 100 GETINFO, 40 ROOM SERVICE
# of one item (each order posted) or 40 GETSTATEMENT. Prints per request: all system calls, the
# futex calls (thread wake-ups and waits) and the file calls (calls on a file of the program
# folder, by path or by a descriptor that names one: opens, reads, writes, locks, name look-ups,
# closes), the last by call and by file.
# Usage: count_syscalls.sh BUILD_DIR [ACTION...]   (ACTION getinfo, roomservice or statement,
#        default all three; BUILD_DIR holds the program and bench/exchange/serving_load; needs
#        strace; ZV_KEEP_TRACE=DIR keeps each action's trace there; ZV_EXCHANGE_SETTINGS="KEY=VALUE
#        ..." adds those settings to [Exchange], for example KeepTablesOpen=1)
set -euo pipefail
if [ "${1:-}" != --port ]; then
  build=$(realpath "$1")
  shift
  settings=$'[Exchange]\r\nServeDuringPause=1\r\n'
  for setting in ${ZV_EXCHANGE_SETTINGS:-}; do settings+="$setting"$'\r\n'; done
  for action in ${*:-getinfo roomservice statement}; do
    echo "== $action"
    ZV_INI=$settings \
      "$(dirname "$0")/../support/run_against_program.sh" "$build" "$(realpath "$0")" \
      "$build" "$action"
  done
  exit 0
fi

# Called back by run_against_program.sh: --port PORT BUILD_DIR ACTION, ZV_PROGRAM_PID set.
port=$2 build=$3 action=$4
load="$build/bench/exchange/serving_load/serving_load"
folder=$(readlink "/proc/$ZV_PROGRAM_PID/cwd")
case $action in getinfo) per_client=10 ;; *) per_client=4 ;; esac

"$load" --port "$port" --action "$action" --clients 1 --requests 1 >/dev/null  # opens the tables
trace=$(mktemp)
strace -f -qq -y -p "$ZV_PROGRAM_PID" -o "$trace" &
tracer=$!
sleep 1  # strace attaches to every thread before the first counted request
"$load" --port "$port" --action "$action" --clients 10 --requests "$per_client"
echo
sleep 1.5  # the pause after the last replies ends
kill -INT "$tracer"
wait "$tracer" 2>/dev/null || true

# One line per call (strace's resumption lines dropped).
grep -v ' resumed>' "$trace" |
  awk -v folder="$folder" -v requests=$((10 * per_client)) '
    {
      call = $2
      sub(/\(.*/, "", call)
      total++
      if (call == "futex") futex++
      if (index($0, folder) == 0) next
      file = ""
      if (match($0, "[<\"]" folder "/[^>\"]*")) {
        file = substr($0, RSTART + length(folder) + 2, RLENGTH - length(folder) - 2)
      } else if (match($0, /"[^"]+"/)) {
        file = substr($0, RSTART + 1, RLENGTH - 2)  # a path relative to the folder
      }
      files++; by_call[call]++; by_file[file == "" ? "(the folder)" : file]++
    }
    END {
      printf "per request: %.1f system calls, %.1f futex, %.1f file calls (%d requests)\n",
             total / requests, futex / requests, files / requests, requests
      for (c in by_call) printf "  %-28s %7.1f\n", c, by_call[c] / requests
      for (f in by_file) printf "  %-28s %7.1f\n", f, by_file[f] / requests
    }'
if [ -n "${ZV_KEEP_TRACE:-}" ]; then mv "$trace" "$ZV_KEEP_TRACE/$action.trace"; else rm -f "$trace"; fi
