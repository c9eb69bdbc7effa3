#!/usr/bin/env bash
# Runs the hostile load against the real program (see ../support/run_against_program.sh).
# Usage: run_hostile_load.sh PROGRAM_BUILD_DIR [LOAD_BUILD_DIR] [hostile_load options...]
#   LOAD_BUILD_DIR (default: the same) holds bench/exchange/hostile_load/hostile_load.
set -euo pipefail
program_build=$1
load_build=$(realpath "${2:-$1}")
shift $(($# >= 2 ? 2 : 1))
exec "$(dirname "$0")/../support/run_against_program.sh" "$program_build" \
  "$load_build/bench/exchange/hostile_load/hostile_load" "$@"
