#!/usr/bin/env bash
# Fetches Debian's source package PACKAGE and unpacks it (without Debian's patches) into
# DIR/PACKAGE; adds the deb-src entries that `apt-get source` reads, once.
# Usage: tools/windows/debian_source.sh PACKAGE DIR
set -euo pipefail
package=$1
dir=$2

if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
sources=/etc/apt/sources.list.d/debian.sources
if [ -f "$sources" ] && ! grep -q '^Types:.*deb-src' "$sources"; then
  $sudo sed -i 's/^Types: deb$/Types: deb deb-src/' "$sources"
  $sudo apt-get update -qq
elif [ ! -f "$sources" ] && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $sudo tee -a /etc/apt/sources.list >/dev/null
  $sudo apt-get update -qq
fi

mkdir -p "$dir"
cd "$dir"
apt-get source -qq --download-only "$package" >/dev/null
dpkg-source -x --skip-patches "$package"_*.dsc "$package" >/dev/null
