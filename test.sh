#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs the tests.
# Usage: ./test.sh            (exits non-zero on any failure)
# Env:   ZV_SKIP_SANITIZE=1   skip the clang ASan/UBSan build
#        ZV_SKIP_WINDOWS=1    skip the Windows build and its tests under Wine
#        ZV_JOBS=N            parallel build jobs (default: number of cores)
set -euo pipefail
cd "$(dirname "$0")"

./install-packages.sh cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev \
  qt6-base-dev fonts-dejavu-core libcurl4-openssl-dev \
  g++-mingw-w64-x86-64-posix wine64 dpkg-dev xvfb libmbedtls-dev nsis libssl-dev

jobs=${ZV_JOBS:-$(nproc)}
# Most tests wait (on sockets, timers, child processes, Wine) more than they compute: twice as
# many tests as build jobs keep the cores busy.
test_jobs=$((jobs * 2))

# The Windows build's TLS and mail libraries come from Debian's source packages: fetching and
# configuring them is mostly one process at a time, so they are made beside the Linux builds
# (one job) rather than while the Windows build waits for them. In a process group of their
# own, so that a run that fails before the Windows build ends them too (a next run would build
# into the same folders).
if [ -z "${ZV_SKIP_WINDOWS:-}" ]; then
  mkdir -p build-windows/third_party
  setsid bash -c 'ZV_JOBS=1 tools/windows/build_mbedtls.sh build-windows/third_party/mbedtls &&
    ZV_JOBS=1 tools/windows/build_curl.sh build-windows/third_party/curl' \
    >build-windows/third_party.log 2>&1 &
  third_party_pid=$!
  trap 'kill -- -"$third_party_pid" 2>/dev/null || true' EXIT
fi

# The tests labelled "windows" run a Linux and a Windows program side by side: they run once
# the Windows build exists.
# Line tables only (-g1): enough for the stack traces of sanitizers and crash reports, and every
# file compiles a fifth to a third faster than with full debug information.
run_suite() {  # run_suite BUILD_DIR [cmake args...]
  local dir=$1 started=$SECONDS; shift
  echo "== configure $dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@"
  echo "== build $dir"
  cmake --build "$dir" -j "$jobs"
  echo "== test $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$test_jobs" -LE windows
  echo "== $dir: $((SECONDS - started)) s"
}

run_suite build

if [ -z "${ZV_SKIP_SANITIZE:-}" ] && command -v clang++ >/dev/null 2>&1; then
  run_suite build-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DZV_SANITIZE=ON -DZV_FUZZ=ON -DZV_BENCH=OFF
  echo "== fuzz (short runs, $jobs at a time)"
  started=$SECONDS
  # A fixed seed makes the same inputs on every run (longer runs without it look for new ones);
  # an input that runs half a minute is a hang, reported then rather than after libFuzzer's
  # twenty minutes. TMPDIR: whatever a target keeps in temporary folders goes with its work
  # folder. Prints the target's result, or its log's end and where its failing input is kept.
  fuzz_briefly() {  # fuzz_briefly TARGET
    local f=$1 work seeds
    work=$(mktemp -d)
    mkdir -p "$work/corpus" "$work/tmp"
    seeds="fuzz/corpus/$(basename "$f")"
    [ -d "$seeds" ] && cp -r "$seeds"/. "$work/corpus"/
    if TMPDIR="$work/tmp" "$f" -seed=1 -max_total_time=20 -timeout=30 -rss_limit_mb=2048 \
         -artifact_prefix="$work/" "$work/corpus" >"$f.log" 2>&1; then
      rm -rf "$work"
      echo "$(basename "$f"): $(grep -Eo 'Done [0-9]+ runs' "$f.log" || echo ok)"
    else
      echo "$(tail -50 "$f.log")"$'\n'"$(basename "$f") failed; failing input kept in $work"
      return 1
    fi
  }
  export -f fuzz_briefly
  find build-asan/fuzz -maxdepth 1 -name 'fuzz_*' -type f -executable -print0 | sort -z |
    xargs -0 -n 1 -P "$jobs" bash -c 'fuzz_briefly "$1"' _ || exit 1
  echo "== fuzz: $((SECONDS - started)) s"
fi

if [ -z "${ZV_SKIP_WINDOWS:-}" ]; then
  wait "$third_party_pid" || { cat build-windows/third_party.log; exit 1; }
  # Wine keeps its Windows folders in the build tree; the first start makes them.
  export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wine64 wineboot -i
    # Windows draw their own captions and borders, as on a station (no window manager here).
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null
    # Its server writes the new prefix when it ends; a persistent one cannot start before.
    /usr/lib/wine/wineserver -w
  fi
  # Windows programs that make windows need an X display under Wine (without one they hang):
  # a virtual one, on the first free display number, for the whole Windows suite.
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$displayfile")
  rm -f "$displayfile"
  # One Wine server for all the test programs instead of one start per program; ended below.
  /usr/lib/wine/wineserver -p
  # Wine's own services start with the first Windows program and outlive it; started here, they
  # do not hold a test's output open (ctest would wait for them to end).
  /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1
  trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true' EXIT
  run_suite build-windows --toolchain cmake/mingw-w64-x86_64.cmake
  echo "== Windows package"
  ZV_JOBS=$jobs ./package-windows.sh build-windows >/dev/null
  contents=$(cmake -E tar tf dist/ziruvuz-windows.zip | LC_ALL=C sort | tr '\n' ' ')
  expected="ziruvuz/ ziruvuz/MANUAL.txt ziruvuz/csc32.dll ziruvuz/see32mt.dll ziruvuz/xbtool.exe"
  expected+=" ziruvuz/ziruvuz-client.exe ziruvuz/ziruvuz.exe ziruvuz/ziruvuz.ini.sample "
  [ "$contents" = "$expected" ] || { echo "dist/ziruvuz-windows.zip holds: $contents"; exit 1; }
  echo "dist/ziruvuz-windows.zip: $contents"
  # A setup program made by NSIS, 64-bit (the only kind that runs under this Wine).
  { x86_64-w64-mingw32-objdump -f dist/ziruvuz-setup.exe | grep -q pei-x86-64 &&
    grep -q Nullsoft dist/ziruvuz-setup.exe; } ||
    { echo "dist/ziruvuz-setup.exe is no 64-bit setup program"; exit 1; }
  echo "dist/ziruvuz-setup.exe: $(stat -c %s dist/ziruvuz-setup.exe) bytes"
  echo "== Linux and Windows programs side by side"
  started=$SECONDS
  # With the setup program of the package: install, upgrade, uninstall and the service.
  ZV_REQUIRE_WINDOWS=1 ZV_WINDOWS_BUILD_DIR=$PWD/build-windows \
    ZV_WINDOWS_SETUP=$PWD/dist/ziruvuz-setup.exe \
    ctest --test-dir build --output-on-failure -j "$jobs" -L windows
  echo "== side by side: $((SECONDS - started)) s"
fi
echo "== all tests passed"
