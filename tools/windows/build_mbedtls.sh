#!/usr/bin/env bash
# Builds mbed TLS for Windows (static libraries, no tests or programs) from Debian's own mbedtls
# source package into PREFIX, once: a later run finds PREFIX/lib/libmbedtls.a and does nothing.
# Usage: tools/windows/build_mbedtls.sh PREFIX
set -euo pipefail
prefix=$(realpath -m "$1")
[ -f "$prefix/lib/libmbedtls.a" ] && exit 0
here=$(cd "$(dirname "$0")" && pwd)

work="$prefix.src"
rm -rf "$work"
echo "== mbed TLS for Windows: source"
"$here/debian_source.sh" mbedtls "$work"
echo "== mbed TLS for Windows: configure and build (static)"
cmake -S "$work/mbedtls" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  --toolchain "$here/../../cmake/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DENABLE_TESTING=OFF -DENABLE_PROGRAMS=OFF -DUSE_STATIC_MBEDTLS_LIBRARY=ON \
  -DUSE_SHARED_MBEDTLS_LIBRARY=OFF -DMBEDTLS_FATAL_WARNINGS=OFF >/dev/null
cmake --build "$work/build" -j "${ZV_JOBS:-$(nproc)}" >/dev/null
cmake --install "$work/build" >/dev/null
rm -rf "$work"
echo "== mbed TLS for Windows: $prefix/lib/libmbedtls.a"
