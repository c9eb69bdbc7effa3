#!/usr/bin/env bash
# Builds libcurl for Windows (SMTP only, Schannel TLS, static) from Debian's own curl source
# package into PREFIX, once: a later run finds PREFIX/lib/libcurl.a and does nothing.
# Usage: tools/windows/build_curl.sh PREFIX
set -euo pipefail
prefix=$(realpath -m "$1")
[ -f "$prefix/lib/libcurl.a" ] && exit 0

work="$prefix.src"
rm -rf "$work"
echo "== curl for Windows: source"
"$(dirname "$0")/debian_source.sh" curl "$work"
cd "$work/curl"
echo "== curl for Windows: configure and build (SMTP, Schannel, static)"
no_protocols=(--disable-dict --disable-file --disable-ftp --disable-gopher --disable-http
  --disable-imap --disable-ldap --disable-ldaps --disable-mqtt --disable-pop3 --disable-rtsp
  --disable-smb --disable-telnet --disable-tftp)
./configure -q --host=x86_64-w64-mingw32 --prefix="$prefix" --with-schannel \
  --disable-shared --enable-static --disable-manual --without-libpsl \
  --without-zlib --without-brotli --without-zstd --without-nghttp2 --without-libidn2 \
  --without-librtmp --without-libssh2 "${no_protocols[@]}" \
  CC=x86_64-w64-mingw32-gcc-posix >/dev/null
make -s -j "${ZV_JOBS:-$(nproc)}" -C lib >/dev/null
make -s -C lib install >/dev/null
make -s -C include install >/dev/null
cd /
rm -rf "$work"
echo "== curl for Windows: $prefix/lib/libcurl.a"
