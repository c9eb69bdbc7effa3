#!/usr/bin/env bash
# Builds the Windows program folder and packs it as dist/ziruvuz-windows.zip: ziruvuz.exe with
# its components csc32.dll and see32mt.dll, the tools xbtool.exe and ziruvuz-client.exe, the
# operator's manual MANUAL.txt and the commented settings ziruvuz.ini.sample. No tables: a station
# finds the suite's own (see MANUAL.txt). The same folder goes into the setup program
# dist/ziruvuz-setup.exe (tools/windows/ziruvuz-setup.nsi).
# Usage: ./package-windows.sh [BUILD_DIR]   (default build-windows, the build ./test.sh makes)
# Env:   ZV_JOBS=N   parallel build jobs (default: number of cores)
set -euo pipefail
cd "$(dirname "$0")"

./install-packages.sh cmake ninja-build g++-mingw-w64-x86-64-posix wine64 dpkg-dev libgtest-dev \
  nsis

build=${1:-build-windows}
jobs=${ZV_JOBS:-$(nproc)}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    --toolchain cmake/mingw-w64-x86_64.cmake >/dev/null
fi
cmake --build "$build" -j "$jobs" --target ziruvuz csc32 see32mt xbtool ziruvuz-client

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
folder=$staging/ziruvuz
mkdir "$folder"
for file in app/ziruvuz.exe platform/sockets/csc32.dll app/see32mt.dll \
            tools/xbtool/xbtool.exe tools/ziruvuz_client/ziruvuz-client.exe; do
  # Without the debugging information the program is a tenth of its size.
  x86_64-w64-mingw32-strip -o "$folder/$(basename "$file")" "$build/$file"
done
# Windows' own line ends, so that Notepad shows them as written.
for text in MANUAL.txt ziruvuz.ini.sample; do
  sed 's/$/\r/' "tools/windows/$text" >"$folder/$text"
done

mkdir -p dist
zip=$PWD/dist/ziruvuz-windows.zip
rm -f "$zip"
(cd "$staging" && cmake -E tar cf "$zip" --format=zip ziruvuz)
echo "== dist/ziruvuz-windows.zip"
cmake -E tar tf dist/ziruvuz-windows.zip

# The setup program, with the version of the commit it is made from.
version=$(git log -1 --format=%cd --date=format:%Y.%m.%d 2>/dev/null || echo 0)
setup=$PWD/dist/ziruvuz-setup.exe
makensis -V2 -DSTAGING="$folder" -DOUTFILE="$setup" -DVERSION="$version" \
  tools/windows/ziruvuz-setup.nsi
echo "== dist/ziruvuz-setup.exe ($(stat -c %s "$setup") bytes, version $version)"
