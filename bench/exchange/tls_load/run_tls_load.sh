#!/usr/bin/env bash
# What TLS costs the real program, next to plain text, in one run (see tls_load.cc): the program
# with the demo tables, ServeDuringPause=1 and KeepTablesOpen=1 is started once in plain text and
# once with an ECDSA P-256 certificate made for the run (each in a fresh program folder, see
# ../support/run_against_program.sh); about 15 s per phase, 75 s in all.
# Usage: run_tls_load.sh BUILD_DIR [SECONDS]   (BUILD_DIR holds the program and
#        bench/exchange/tls_load; PROGRAM_BUILD_DIR=DIR runs another build of the program)
set -euo pipefail
build=$(realpath "$1")
seconds=${2:-15}
program=$(realpath "${PROGRAM_BUILD_DIR:-$build}")
run="$(dirname "$0")/../support/run_against_program.sh"
load="$build/bench/exchange/tls_load/tls_load"

keys=$(mktemp -d /tmp/zv_tls_load.XXXXXX)
trap 'rm -rf "$keys"' EXIT
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$keys/server.key" -out "$keys/server.pem" 2>/dev/null

settings=$'[Exchange]\r\nServeDuringPause=1\r\nKeepTablesOpen=1\r\n'
echo "== plain text"
ZV_INI="$settings" "$run" "$program" "$load" --seconds "$seconds"
echo "== TLS (ECDSA P-256)"
ZV_INI="${settings}TlsCertificate=$keys/server.pem"$'\r\n'"TlsKey=$keys/server.key"$'\r\n' \
  "$run" "$program" "$load" --tls --seconds "$seconds"
