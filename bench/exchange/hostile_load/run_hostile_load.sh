#!/usr/bin/env bash
# Runs the hostile load against the real program: a fresh program folder with the demo database
# listening on a free port of 127.0.0.1, the program started offscreen, the load run, the
# program ended.
# Usage: run_hostile_load.sh PROGRAM_BUILD_DIR [LOAD_BUILD_DIR] [hostile_load options...]
#   PROGRAM_BUILD_DIR holds app/ziruvuz, platform/sockets/libcsc32.so and tools/xbtool/xbtool;
#   LOAD_BUILD_DIR (default: the same) holds bench/exchange/hostile_load/hostile_load.
set -euo pipefail
program_build=$(realpath "$1")
load_build=$(realpath "${2:-$1}")
shift $(($# >= 2 ? 2 : 1))

folder=$(mktemp -d /tmp/zv_hostile.XXXXXX)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$folder"' EXIT
cp "$program_build/app/ziruvuz" "$program_build/platform/sockets/libcsc32.so" "$folder/"
cp "$program_build/app/libsee32mt.so" "$folder/" 2>/dev/null || true
"$program_build/tools/xbtool/xbtool" create-demo "$folder/BASES" >/dev/null
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$program_build/tools/xbtool/xbtool" set "$folder/BASES/F_DIZU" 1 "IP_PORT=$port" >/dev/null

(cd "$folder" && QT_QPA_PLATFORM=offscreen exec ./ziruvuz >"$folder/program.log" 2>&1) &
pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
echo "program $program_build listening on 127.0.0.1:$port"
"$load_build/bench/exchange/hostile_load/hostile_load" --port "$port" "$@" || true
