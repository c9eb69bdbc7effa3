#!/usr/bin/env bash
# System calls the real program makes per request, offscreen as on a host without a display: a
# fresh program folder with the demo database and ServeDuringPause=1 (made and started by
# ../support/run_against_program.sh), strace attached to all of the program's threads while
# ziruvuz-client sends GETINFO requests one after the other to 127.0.0.1; prints the futex calls
# (thread wake-ups and waits) and all calls divided by the number of requests.
# Usage: run_syscall_count.sh BUILD_DIR [REQUESTS]   (default 100; needs strace)
#   BUILD_DIR holds app/ziruvuz, platform/sockets/libcsc32.so, tools/xbtool/xbtool and
#   tools/ziruvuz_client/ziruvuz-client. Each request takes about a second (the pause after a
#   reply), so 100 take about two minutes.
set -euo pipefail
if [ "${1:-}" != --port ]; then
  build=$(realpath "$1")
  ZV_INI=$'[Exchange]\r\nServeDuringPause=1\r\n' \
    exec "$(dirname "$0")/../support/run_against_program.sh" "$build" "$(realpath "$0")" \
    "$build" "${2:-100}"
fi

# Called back by run_against_program.sh: --port PORT BUILD_DIR REQUESTS, ZV_PROGRAM_PID set.
port=$2 build=$3 requests=$4
client="$build/tools/ziruvuz_client/ziruvuz-client"
send() {
  "$client" --send "127.0.0.1:$port" --user ZIRUVUZ --password ZV-2024 getinfo 107 Carlos Castro \
    >/dev/null
}
send  # the first request opens the tables; it is not counted
counts=$(mktemp)
strace -f -c -o "$counts" -p "$ZV_PROGRAM_PID" 2>/dev/null &
tracer=$!
sleep 1  # strace attaches to every thread before the first counted request
for _ in $(seq "$requests"); do send; done
sleep 1.5  # the pause after the last reply ends
kill -INT "$tracer"
wait "$tracer" || true
# strace -c: % time, seconds, usecs/call, calls, [errors,] name.
awk -v n="$requests" '
  $NF == "futex" { futex = $4 }
  $NF == "total" { total = $4 }
  END { printf "%d requests: %.1f futex calls and %.1f system calls per request\n",
        n, futex / n, total / n }' "$counts"
[ -z "${ZV_SYSCALL_TABLE:-}" ] || cat "$counts"  # ZV_SYSCALL_TABLE=1: strace's own table
rm -f "$counts"
