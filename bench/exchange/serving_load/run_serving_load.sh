#!/usr/bin/env bash
# Capacity of the real program for GETINFO, ROOM SERVICE and GETSTATEMENT with 1, 10 and 50
# clients, in the default mode and with ServeDuringPause=1, each run in a fresh program folder
# (see ../support/run_against_program.sh). The default mode answers about one request a second,
# so it gets a few requests in all; the other mode gets 5000 (500 from one client), so that the
# rate is the steady one, not that of the last clients waiting to be let in. ROOM SERVICE gets 500
# in all: every order goes to the one folio of room 101, whose lines the repeated-order check
# reads, so a longer run would measure a folio far longer than a stay ever has.
# Usage: run_serving_load.sh BUILD_DIR [ACTION...]   (BUILD_DIR holds the program and
#        bench/exchange/serving_load; ACTION getinfo, roomservice or statement, default all three)
set -euo pipefail
build=$(realpath "$1")
shift
actions="${*:-getinfo roomservice statement}"
run="$(dirname "$0")/../support/run_against_program.sh"
load="$build/bench/exchange/serving_load/serving_load"
for action in $actions; do
  total=$([ "$action" = roomservice ] && echo 500 || echo 5000)
  for clients in 1 10 50; do
    echo "== $action, ServeDuringPause=0, $clients clients"
    ZV_INI="" "$run" "$build" "$load" --action "$action" --clients "$clients" \
      --requests $((clients == 1 ? 5 : 1)) --seconds 120
    echo "== $action, ServeDuringPause=1, $clients clients"
    ZV_INI=$'[Exchange]\r\nServeDuringPause=1\r\n' "$run" "$build" "$load" --action "$action" \
      --clients "$clients" --requests $((clients == 1 ? 500 : total / clients)) --seconds 120
  done
done
