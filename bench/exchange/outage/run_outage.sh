#!/usr/bin/env bash
# The real program while the file server of its tables restarts, as a hotel's would: the program
# with its default ReconnectSeconds (5) on the demo tables, the server played by the
# file_server_shim in front of its C library. A GETINFO every second for 10 s; the server away
# for OUTAGE_SECONDS (60) with a request every second, GETINFO and ROOM SERVICE in turn (each
# order its own number); the server back, a GETINFO every 0.5 s until one is answered, then 10 s
# more of requests every second. Requests go one at a time (each starts on its tick or when the
# one before has ended); a request's time is from the client's start to the reply's first byte,
# or to the close when no reply came.
# Reports the time from the server's return to the first answer, how the requests during the
# outage ended and the slowest of them (each should take under 1 s), LOG_XML before and after and
# whether it holds every request sent once and in order, and the program's counters.
# Usage: run_outage.sh BUILD_DIR [OUTAGE_SECONDS]
set -euo pipefail
build=$(realpath "$1")
outage_seconds=${2:-60}

cmake --build "$build" --target ziruvuz csc32 file_server_shim ziruvuz-client xbtool >/dev/null
xbtool="$build/tools/xbtool/xbtool"
client="$build/tools/ziruvuz_client/ziruvuz-client"

folder=$(mktemp -d /tmp/zv_outage.XXXXXX)
pid=
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$folder"' EXIT
cp "$build/app/ziruvuz" "$build/platform/sockets/libcsc32.so" "$folder/"
"$xbtool" create-demo "$folder/BASES" >/dev/null
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$xbtool" set "$folder/BASES/F_DIZU" 1 "IP_PORT=$port" >/dev/null
server="$folder/file_server"
set_server() { echo "$1" >"$server.new" && mv "$server.new" "$server"; }
set_server up

(cd "$folder" && LD_PRELOAD="$build/tests/support/libfile_server_shim.so" \
  ZV_SHIM_FOLDER="$folder/BASES" ZV_SHIM_CONTROL="$server" QT_QPA_PLATFORM=offscreen \
  exec ./ziruvuz >"$folder/program.log" 2>&1) &
pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done

now_us() { echo "${EPOCHREALTIME/./}"; }
log_records() { "$xbtool" dump "$folder/BASES/LOG_XML.DBF" | wc -l; }

# request getinfo | roomservice: one request; sets `outcome` (answered, answered with an error's
# text, closed without a reply, ...), `took_ms` and `answered_at` (the reply's first byte, or the
# end when no reply came), and notes the request in the list of those sent as LOG_XML should
# show it.
orders=0
request() {
  local arguments=(getinfo 107 Carlos Castro) started reply
  if [ "$1" = roomservice ]; then
    orders=$((orders + 1))
    arguments=(roomservice 107 --order "OUT-$orders" --item "CS:Club sandwich:1:4500:13:10:0")
    echo "ROOM SERVICE OUT-$orders" >>"$folder/sent"
  else
    echo "GETINFO " >>"$folder/sent"
  fi
  started=$(now_us)
  reply=$({
    "$client" --send "127.0.0.1:$port" --timeout 20 --user ZIRUVUZ --password ZV-2024 \
      "${arguments[@]}" 2>/dev/null && status=0 || status=$?
    echo "$status" >"$folder/status"
  } |
    { IFS= read -r -N1 first || true; printf '%s ' "$(now_us)"; printf '%s' "$first"; cat; })
  answered_at=${reply%% *}
  reply=${reply#* }
  took_ms=$(((answered_at - started) / 1000))
  case $(cat "$folder/status") in
    0) outcome=answered ;;
    3) outcome="closed without a reply" ;;
    4) outcome="no reply within 20 s" ;;
    *) outcome="client failed (cannot connect?)" ;;
  esac
  if [[ $reply =~ \<ERROR\>([^<]*) ]]; then outcome="answered \"${BASH_REMATCH[1]}\""; fi
}

# every TICK_US UNTIL_US KIND...: requests of the kinds in turn, one each tick, until UNTIL_US;
# counts their outcomes in `outcomes` and keeps the slowest in `slowest_ms`.
declare -A outcomes
every() {
  local tick_us=$1 until_us=$2 next i=0
  shift 2
  local kinds=("$@")
  outcomes=() slowest_ms=0
  next=$(now_us)
  while [ "$next" -lt "$until_us" ]; do
    request "${kinds[i % ${#kinds[@]}]}"
    i=$((i + 1))
    outcomes["$outcome"]=$((${outcomes["$outcome"]:-0} + 1))
    if [ "$took_ms" -gt "$slowest_ms" ]; then slowest_ms=$took_ms; fi
    next=$((next + tick_us))
    local wait_us=$((next - $(now_us)))
    if [ "$wait_us" -gt 0 ]; then
      sleep "$(printf '%d.%06d' $((wait_us / 1000000)) $((wait_us % 1000000)))"
    fi
  done
}
show_outcomes() { for o in "${!outcomes[@]}"; do echo "  $o: ${outcomes[$o]}"; done | sort; }

echo "program listening on 127.0.0.1:$port (ReconnectSeconds 5)"
every 1000000 $(($(now_us) + 10000000)) getinfo
echo "== server up, 10 s"
show_outcomes
records_before=$(log_records)

set_server away
echo "== server away, $outage_seconds s"
every 1000000 $(($(now_us) + outage_seconds * 1000000)) getinfo roomservice
show_outcomes
echo "  slowest: $slowest_ms ms ($([ "$slowest_ms" -lt 1000 ] && echo "every one" || echo "NOT every one") within 1 s)"

set_server up
back=$(now_us)
echo "== server back"
tries=0
while :; do
  request getinfo
  tries=$((tries + 1))
  [ "$outcome" = answered ] && break
  sleep 0.5
done
echo "  first answer $(((answered_at - back) / 1000)) ms after the server's return (request $tries)"
every 1000000 $(($(now_us) + 10000000)) getinfo roomservice
echo "  the 10 s after:"
show_outcomes

kill -TERM "$pid"
wait "$pid" || true
echo "== the program's log"
grep -E "^The tables in" "$folder/program.log" | sed 's/^/  /'
echo "== LOG_XML"
echo "  records: $records_before before the outage, $(log_records) at the end"
"$xbtool" dump "$folder/BASES/LOG_XML.DBF" | grep -E '^[0-9]+\|POST ' |
  sed -E 's/.*<Action>([^<]*)<\/Action>(.*<Ordernumber>([^<]*)<\/Ordernumber>)?.*/\1 \3/' \
    >"$folder/logged"
if cmp -s "$folder/sent" "$folder/logged"; then
  echo "  every one of the $(wc -l <"$folder/sent") requests sent is there once, in order"
else
  echo "  NOT every request sent is there once and in order (sent, logged):"
  diff "$folder/sent" "$folder/logged" | head -20 | sed 's/^/  /'
fi
echo "== ziruvuz.stats"
grep -E "^(requests|tables_unreachable|unreachable_seconds|refused_while_unreachable|spooled_log_records|disk_full) " \
  "$folder/ziruvuz.stats" | sed 's/^/  /'
