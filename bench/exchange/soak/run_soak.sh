#!/usr/bin/env bash
# Memory of the real program over a long run: GETINFO from 10 clients, ServeDuringPause=1 and
# KeepTablesOpen=1 (the fastest mode, so the most requests per minute), resident memory read
# every --every requests. A program that keeps nothing per request stays flat after its first
# round. About six minutes for a million requests on 2 cores.
# Usage: run_soak.sh BUILD_DIR [TOTAL_REQUESTS (default 1000000)] [EVERY (default 100000)]
set -euo pipefail
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
ZV_INI=$'[Exchange]\r\nServeDuringPause=1\r\nKeepTablesOpen=1\r\n' \
  "$here/../support/run_against_program.sh" "$build" "$here/soak_rounds.sh" \
  "$build/bench/exchange/serving_load/serving_load" "${2:-1000000}" "${3:-100000}"
