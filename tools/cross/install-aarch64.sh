#!/bin/sh
# Installs what the aarch64 cross build and its runs under user-mode emulation need:
# the cross compiler, the target's C library, qemu-aarch64 and the GoogleTest sources to build
# for the target. Quiet when all is present.
set -eu
packages="g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user googletest"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
