#!/usr/bin/env bash
# Runs a load tool against the real program: a fresh program folder with the demo database
# listening on a free port of 127.0.0.1 (and, when ZV_INI is set, that text as its ziruvuz.ini),
# the program started offscreen, the tool run with --port PORT and the options given, the
# program ended.
# Usage: run_against_program.sh PROGRAM_BUILD_DIR TOOL [tool options...]   (the tool gets the
#   program's process id in ZV_PROGRAM_PID)
#   PROGRAM_BUILD_DIR holds app/ziruvuz, platform/sockets/libcsc32.so and tools/xbtool/xbtool.
set -euo pipefail
program_build=$(realpath "$1")
tool=$2
shift 2

folder=$(mktemp -d /tmp/zv_load.XXXXXX)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$folder"' EXIT
cp "$program_build/app/ziruvuz" "$program_build/platform/sockets/libcsc32.so" "$folder/"
cp "$program_build/app/libsee32mt.so" "$folder/" 2>/dev/null || true
if [ -n "${ZV_INI:-}" ]; then printf "%s" "$ZV_INI" >"$folder/ziruvuz.ini"; fi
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
ZV_PROGRAM_PID=$pid "$tool" --port "$port" "$@" || true
