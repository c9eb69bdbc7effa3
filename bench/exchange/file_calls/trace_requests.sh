#!/usr/bin/env bash
# The tool count_file_calls.sh runs against the program: traces the program listening on
# 127.0.0.1:PORT while serving_load sends one action's requests, and sums the file calls.
# Usage: trace_requests.sh --port PORT BUILD_DIR ACTION   (ZV_KEEP_TRACE=FILE keeps the trace)
set -euo pipefail
port=$2 build=$3 action=$4
load="$build/bench/exchange/serving_load/serving_load"
pid=$(ss -ltnpH "sport = :$port" | grep -o 'pid=[0-9]*' | head -1 | cut -d= -f2)
folder=$(readlink "/proc/$pid/cwd")
case $action in getinfo) per_client=10 ;; *) per_client=4 ;; esac

"$load" --port "$port" --action "$action" --clients 1 --requests 1 >/dev/null
trace=$(mktemp)
strace -f -qq -y -p "$pid" -o "$trace" &
tracer=$!
sleep 1
"$load" --port "$port" --action "$action" --clients 10 --requests "$per_client"
echo
sleep 1.5  # the pause after the last replies
kill -INT "$tracer"
wait "$tracer" 2>/dev/null || true

# One line per call: drop strace's resumption lines, keep calls that name the folder.
grep -v ' resumed>' "$trace" | grep -F "$folder" |
  awk -v folder="$folder" -v requests=$((10 * per_client)) '
    {
      call = $2; sub(/\(.*/, "", call)
      file = ""
      if (match($0, "[<\"]" folder "[^>\"]*")) file = substr($0, RSTART + length(folder) + 2, RLENGTH - length(folder) - 2)
      total++; by_call[call]++; by_file[file]++
    }
    END {
      printf "file calls per request: %.1f (%d calls, %d requests)\n", total / requests, total, requests
      for (c in by_call) printf "  %-12s %7.1f\n", c, by_call[c] / requests
      for (f in by_file) printf "  %-30s %7.1f\n", f, by_file[f] / requests
    }'
if [ -n "${ZV_KEEP_TRACE:-}" ]; then mv "$trace" "$ZV_KEEP_TRACE"; else rm -f "$trace"; fi
