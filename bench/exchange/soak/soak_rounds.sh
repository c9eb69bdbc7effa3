#!/usr/bin/env bash
# The load of a soak: rounds of GETINFO from 10 clients against the program whose process id is
# in ZV_PROGRAM_PID, its resident memory read after each round. Prints one line per
# --every requests, then the memory's growth from the end of the first round (when the caches
# and the tables' first pages are in) to the last, in bytes per request.
# Usage: soak_rounds.sh --port PORT LOAD_TOOL TOTAL_REQUESTS EVERY
set -euo pipefail
port=$2
load=$3
total=$4
every=$5
round=5000  # the load tool's most per run

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$ZV_PROGRAM_PID/status"; }

done_requests=0
first_rss=""
first_done=0
started=$SECONDS
while [ "$done_requests" -lt "$total" ]; do
  "$load" --port "$port" --action getinfo --clients 10 --requests $((round / 10)) \
    --seconds 120 >/tmp/zv_soak_round.txt || { cat /tmp/zv_soak_round.txt; exit 1; }
  done_requests=$((done_requests + round))
  rss=$(rss_kb)
  if [ -z "$first_rss" ]; then first_rss=$rss first_done=$done_requests; fi
  if [ $((done_requests % every)) -eq 0 ]; then
    echo "requests $done_requests: resident $((rss / 1024)).$(((rss % 1024) * 10 / 1024)) MB," \
      "$(sed 's/.*: \([0-9.]* requests\/s\).*/\1/' /tmp/zv_soak_round.txt) in the last round," \
      "$((SECONDS - started)) s in all"
  fi
done
echo "growth after the first round: $(((rss - first_rss) / 1024)) MB over" \
  "$((done_requests - first_done)) requests:" \
  "$(((rss - first_rss) * 1024 / (done_requests - first_done))) bytes a request"
