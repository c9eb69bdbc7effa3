#!/usr/bin/env bash
# GETINFO capacity of the real program with 1, 10 and 50 clients, in the default mode and with
# ServeDuringPause=1 (see ../support/run_against_program.sh). The default mode answers about
# one request a second, so it gets fewer requests per client.
# Usage: run_serving_load.sh BUILD_DIR   (holds the program and bench/exchange/serving_load)
set -euo pipefail
build=$(realpath "$1")
run="$(dirname "$0")/../support/run_against_program.sh"
load="$build/bench/exchange/serving_load/serving_load"
for clients in 1 10 50; do
  echo "== ServeDuringPause=0, $clients clients"
  ZV_INI="" "$run" "$build" "$load" --clients "$clients" --requests $((clients == 1 ? 5 : 1))
  echo "== ServeDuringPause=1, $clients clients"
  ZV_INI=$'[Exchange]\r\nServeDuringPause=1\r\n' "$run" "$build" "$load" --clients "$clients" \
    --requests $((clients == 1 ? 100 : 500 / clients))
done
